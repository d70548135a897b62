# shellcheck shell=sh
# Sourced by the checks that read a build tree's CMake cache.
# cache_entry BUILD NAME prints the value of the entry NAME (of any type) in
# BUILD/CMakeCache.txt and fails, printing nothing, when the cache has none.
cache_entry() { # BUILD NAME
  awk -v name="$2" '
    index($0, name ":") == 1 && index($0, "=") > length(name) + 1 {
      print substr($0, index($0, "=") + 1); found = 1; exit
    }
    END { exit !found }' "$1/CMakeCache.txt"
}
