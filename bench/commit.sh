# Sourced by the bench scripts: the commit a run measures, for the head of
# each figure file. Taken once, before anything is written: the figure files
# themselves (bench/*.md) are no code, so a run that has just written one still
# names the commit; a change to the code, the build or the packaging (the man
# pages and the README are in the package) makes it say "with uncommitted
# changes to the code". bench/run.sh passes its answer
# on to the scripts it runs (QZ_BENCH_COMMIT), so every file of one run names
# the same commit.
measured_commit() {
  if [ -n "${QZ_BENCH_COMMIT:-}" ]; then
    echo "$QZ_BENCH_COMMIT"
    return
  fi
  local commit
  commit=$(git rev-parse --short HEAD 2>/dev/null) || { echo "no git"; return; }
  if [ -n "$(git status --porcelain --untracked-files=no -- src bench tests CMakeLists.txt cmake debian \
    man README.md ':(exclude)bench/*.md' 2>/dev/null)" ]; then
    commit="$commit with uncommitted changes to the code"
  fi
  echo "$commit"
}
