# shellcheck shell=sh
# Sourced by the checks that read a build tree's CMake cache.
# cache_entry BUILD NAME prints the value of the entry NAME (of any type) in
# BUILD/CMakeCache.txt and fails, printing nothing, when the cache has none.
# A value that begins or ends with a space is written between single quotes,
# which are not part of it.
cache_entry() { # BUILD NAME
  awk -v name="$2" '
    index($0, name ":") == 1 && index($0, "=") > length(name) + 1 {
      value = substr($0, index($0, "=") + 1)
      if (value ~ /^'"'"'.*'"'"'$/ && length(value) > 1) value = substr(value, 2, length(value) - 2)
      print value; found = 1; exit
    }
    END { exit !found }' "$1/CMakeCache.txt"
}
