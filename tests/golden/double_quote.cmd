; 
; 12-22-2026
; 09:05:07
; Generated with KPT Telvane Script Generator
; 
SET ALARM OFF
CHDIR "C:\DL"
MESSAGE "Now Dialing Compuserve...."
DIAL 555-1234
WAITFOR "2400"
IF WAITFOR
  PAUSE 1
  TRANSMIT "^C"
ENDIF
WAITFOR "User ID:"
IF WAITFOR
  TRANSMIT "say "hi!"
ENDIF
WAITFOR "Password:"
IF WAITFOR
  TRANSMIT "secret!"
ENDIF
PAUSE 10
TRANSMIT "GO a "quoted" forum!"
WAITFOR "^G"
IF WAITFOR
  TRANSMIT "OFF!"
  PAUSE 10
  HANGUP
  CHDIR "C:\TELVANE"
  CD \
ENDIF
