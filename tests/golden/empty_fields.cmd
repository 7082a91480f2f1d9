; 
; 12-22-2026
; 09:05:07
; Generated with KPT Telvane Script Generator
; 
SET ALARM OFF
CHDIR ""
MESSAGE "Now Dialing Compuserve...."
DIAL 
WAITFOR "2400"
IF WAITFOR
  PAUSE 1
  TRANSMIT "^C"
ENDIF
WAITFOR "User ID:"
IF WAITFOR
  TRANSMIT "!"
ENDIF
WAITFOR "Password:"
IF WAITFOR
  TRANSMIT "!"
ENDIF
PAUSE 10
IF WAITFOR
  TRANSMIT "OFF!"
  PAUSE 10
  HANGUP
  CHDIR ""
  
ENDIF
