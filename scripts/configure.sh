#!/usr/bin/env bash
# Sourced by the build scripts. configure BUILD_DIR [CMAKE_ARGS...] sets up a build folder,
# compiling through ccache when it is installed: a second build of the same sources, in this
# folder or another of the same tree, then takes the compiled objects from the cache.
configure() {
  local build=$1
  shift
  local launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER=)
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Paths inside the tree are hashed relative to it, so build folders share their objects.
    export CCACHE_BASEDIR="$root"
  fi
  cmake -S "$root" -B "$build" "${launcher[@]}" "$@" >/dev/null
}
