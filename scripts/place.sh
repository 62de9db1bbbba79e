# Sourced by scripts/run and the end-to-end journeys. place_program BUILD_FOLDER FOLDER lays out a
# copy of the program run from a folder of its own, as the build leaves it in build/sorvane/: the
# program and the printing module it loads from beside itself. (The database is the caller's.)
# Each file is replaced by renaming, so a copy of the program still running from there is left
# alone.
place_program() {
  local from=$1 to=$2 file
  mkdir -p "$to"
  for file in sorvane libsorvane_print.so; do
    cp "$from/$file" "$to/$file.new"
    mv -f "$to/$file.new" "$to/$file"
  done
}
