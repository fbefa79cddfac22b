# Sourced by the build scripts. A compiler cache, where the machine has one, makes repeated
# builds cheap; nothing depends on it.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  # Depend mode keys every result on the bytes of each header read, comments included. Its
  # preprocessor mode would hand back a precompiled header built from an older header that
  # differs only in comments, and the compiler, finding that header changed, reads it a second
  # time over the precompiled one.
  export CCACHE_DEPEND=1
  # Without these the cache passes over every compile that makes or uses a precompiled header.
  export CCACHE_SLOPPINESS=pch_defines,time_macros
fi
