# Read after project() by the presets that harden their build: adds
# -fcf-protection (Intel CET's branch tracking and shadow stack) where the
# target is x86, the only processor family on which compilers accept it, so
# that the same preset still builds elsewhere.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  string(APPEND CMAKE_CXX_FLAGS " -fcf-protection")
endif()
