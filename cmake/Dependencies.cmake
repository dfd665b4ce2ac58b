# Every library the program, its tests and benchmarks use, gathered into one interface target.
find_package(PkgConfig REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets DBus Concurrent Test)
find_package(Qt6Keychain REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(pugixml REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavcodec libavformat libavutil libswscale libswresample libavfilter libavdevice)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
# The sound server's client library: the output devices are followed through it.
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
pkg_check_modules(DVDREAD REQUIRED IMPORTED_TARGET dvdread)
# The program's own voice (speech made on the machine when no speech server is set).
pkg_check_modules(ESPEAK REQUIRED IMPORTED_TARGET espeak-ng)
# Google Highway, the vector kernels' one way to SIMD. Only its library is linked: its headers sit in the
# system include folder, and its one definition (HWY_SHARED_DEFINE) only matters for Windows DLLs.
pkg_check_modules(HWY REQUIRED libhwy)

add_library(tm_deps INTERFACE)
target_link_libraries(tm_deps INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets Qt6::DBus Qt6::Concurrent
  qt6keychain CURL::libcurl nlohmann_json::nlohmann_json pugixml::pugixml ZLIB::ZLIB Threads::Threads
  OpenGL::OpenGL OpenGL::EGL PkgConfig::GLU
  PkgConfig::FFMPEG PkgConfig::SDL2 PkgConfig::SOUNDTOUCH PkgConfig::PULSE PkgConfig::DVDREAD PkgConfig::ESPEAK ${HWY_LINK_LIBRARIES})
target_compile_definitions(tm_deps INTERFACE
  TM_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  TM_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  TM_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  TM_BUILD_NUMBER=${TM_BUILD_NUMBER})
