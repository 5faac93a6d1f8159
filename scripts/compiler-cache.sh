# Sourced by build.sh and test.sh: sets `launcher` to the CMake options that
# put ccache in front of the compiler, where ccache is installed (empty
# otherwise: the build is the same, only slower).
#
# The cache is keyed on paths relative to the folder holding this clone, so a
# fresh clone elsewhere on the same machine (as CI makes) finds what an
# earlier build of the same sources left there. Precompiled headers need the
# sloppiness below; the files of a fresh clone are all "just modified", which
# must not keep them out of the cache either.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
  export CCACHE_NOHASHDIR=1
  export CCACHE_INODECACHE=1
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
