# Compile settings every target of the project shares.
add_library(qinglan_common INTERFACE)
target_compile_features(qinglan_common INTERFACE cxx_std_20)
target_compile_options(qinglan_common INTERFACE
  -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor)
target_compile_definitions(qinglan_common INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QINGLAN_VERSION="${PROJECT_VERSION}")
if(QINGLAN_SANITIZE OR QINGLAN_BUILD_FUZZ)
  # A sanitizer report is a failure: UBSan stops at the first one instead of printing and going on.
  target_compile_options(qinglan_common INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                                  -fno-omit-frame-pointer)
  target_link_options(qinglan_common INTERFACE -fsanitize=address,undefined)
  # Tests that time the event loop allow for the sanitizers' slowdown.
  target_compile_definitions(qinglan_common INTERFACE QINGLAN_SANITIZED=1)
endif()
if(QINGLAN_BUILD_FUZZ)
  # Coverage feedback in every library the fuzz targets link; libFuzzer's main joins at their link.
  target_compile_options(qinglan_common INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Optimised builds carry Debian's hardening: fortified libc calls, stack protector, position
# independent executables and a read-only, immediately bound relocation table. The sanitizer build
# leaves them out (ASan replaces the checks and dislikes _FORTIFY_SOURCE).
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
if(NOT QINGLAN_SANITIZE AND NOT QINGLAN_BUILD_FUZZ)
  set(qinglan_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  target_compile_options(qinglan_common INTERFACE
    "$<${qinglan_optimised}:-fstack-protector-strong;-Wformat;-Werror=format-security>")
  target_compile_definitions(qinglan_common INTERFACE "$<${qinglan_optimised}:_FORTIFY_SOURCE=2>")
  target_link_options(qinglan_common INTERFACE "$<${qinglan_optimised}:LINKER:-z,relro;LINKER:-z,now>")
endif()

# lld links the suite's many executables several times faster than the default linker; links are
# never cached, so this is most of a warm rebuild.
option(QINGLAN_USE_LLD "Link with lld when it is installed" ON)
if(QINGLAN_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" QINGLAN_HAVE_LLD)
  if(QINGLAN_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
