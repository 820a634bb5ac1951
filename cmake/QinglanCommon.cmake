# Compile settings every target of the project shares.
add_library(qinglan_common INTERFACE)
target_compile_features(qinglan_common INTERFACE cxx_std_20)
target_compile_options(qinglan_common INTERFACE
  -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor)
target_compile_definitions(qinglan_common INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QINGLAN_VERSION="${PROJECT_VERSION}")
if(QINGLAN_SANITIZE)
  target_compile_options(qinglan_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(qinglan_common INTERFACE -fsanitize=address,undefined)
endif()
