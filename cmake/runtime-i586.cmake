# Links the 32-bit binaries against the Pentium-safe runtime that scripts/runtime-i586.sh builds
# (libgcc, libstdc++, mingw-w64 startup objects and helper libraries compiled with -march=i586),
# when it is there. -B makes the driver take crt2.o, dllcrt2.o, crtbegin.o, crtend.o and the
# libraries from that directory before its own; headers stay the installed ones.
# Include this from the i686 toolchain file.
get_filename_component(HXL_RUNTIME_I586_DIR "${CMAKE_CURRENT_LIST_DIR}/../build/runtime-i586" ABSOLUTE)
if(EXISTS "${HXL_RUNTIME_I586_DIR}/.stamp")
  foreach(kind EXE SHARED MODULE)
    # CMake reads a toolchain file more than once: add the flag once.
    string(FIND "${CMAKE_${kind}_LINKER_FLAGS_INIT}" "-B${HXL_RUNTIME_I586_DIR}/" at)
    if(at EQUAL -1)
      string(APPEND CMAKE_${kind}_LINKER_FLAGS_INIT " -B${HXL_RUNTIME_I586_DIR}/")
    endif()
  endforeach()
else()
  message(STATUS "No ${HXL_RUNTIME_I586_DIR}: the 32-bit binaries link the prebuilt runtime, "
                  "which uses CMOV (run scripts/runtime-i586.sh)")
endif()
