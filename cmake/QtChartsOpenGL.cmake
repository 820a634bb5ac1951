# Qt Charts asks for the CMake files of Qt OpenGL and Qt OpenGL Widgets (libqt6opengl6-dev), but
# Debian 12's qt6-charts-dev does not depend on that package, so a machine can have Qt Charts and
# still fail to configure. Our code never calls OpenGL: where those CMake files are missing, the
# installed runtime libraries stand in for the two targets that Qt Charts links.
find_package(Qt6OpenGL QUIET CONFIG)
find_package(Qt6OpenGLWidgets QUIET CONFIG)
if(NOT Qt6OpenGL_FOUND OR NOT Qt6OpenGLWidgets_FOUND)
  find_library(QINGLAN_QT6_OPENGL NAMES Qt6OpenGL libQt6OpenGL.so.6)
  find_library(QINGLAN_QT6_OPENGLWIDGETS NAMES Qt6OpenGLWidgets libQt6OpenGLWidgets.so.6)
  if(QINGLAN_QT6_OPENGL AND QINGLAN_QT6_OPENGLWIDGETS)
    message(STATUS "Qt OpenGL's CMake files are missing (libqt6opengl6-dev); using ${QINGLAN_QT6_OPENGL}")
    if(NOT TARGET Qt6::OpenGL)
      add_library(Qt6::OpenGL SHARED IMPORTED GLOBAL)
      set_target_properties(Qt6::OpenGL PROPERTIES IMPORTED_LOCATION "${QINGLAN_QT6_OPENGL}"
                                                   INTERFACE_LINK_LIBRARIES Qt6::Gui)
    endif()
    if(NOT TARGET Qt6::OpenGLWidgets)
      add_library(Qt6::OpenGLWidgets SHARED IMPORTED GLOBAL)
      set_target_properties(Qt6::OpenGLWidgets PROPERTIES IMPORTED_LOCATION "${QINGLAN_QT6_OPENGLWIDGETS}"
                                                          INTERFACE_LINK_LIBRARIES "Qt6::OpenGL;Qt6::Widgets")
    endif()
    foreach(module OpenGL OpenGLWidgets)
      if(NOT TARGET Qt::${module})
        add_library(Qt::${module} ALIAS Qt6::${module})
      endif()
    endforeach()
    set(Qt6OpenGL_FOUND TRUE)
    set(Qt6OpenGLWidgets_FOUND TRUE)
  endif()
endif()
