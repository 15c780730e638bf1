# Every library the project links, found once. The packages come from tools/install-deps.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
# PNG and JPEG pictures decoded straight into a texture's pixels, from memory, with bounds of our own
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
# A PNG's image data is checked against its checksums once, by the engine, before libpng reads it.
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
# Arabic-script joining and bidi reordering for the Farsi texts.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
# The cross-promotion videos: containers, codecs, pictures to RGBA and sound to the mixer's format.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
# glTF 2.0 models.
find_package(TinyGLTF REQUIRED)

# The JDK: jni.h for the Android bridge; on Linux also libjvm and javac, which its tests run against.
# Without JAVA_HOME the JDK is the one javac belongs to, so headers, VM and compiler always match.
if(ANDROID)
  find_package(JNI REQUIRED)
else()
  if(NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    find_program(MC_SYSTEM_JAVAC javac)
    if(MC_SYSTEM_JAVAC)
      file(REAL_PATH "${MC_SYSTEM_JAVAC}" javac_path)
      cmake_path(GET javac_path PARENT_PATH javac_bin)
      cmake_path(GET javac_bin PARENT_PATH JAVA_HOME)
    endif()
  endif()
  if(MC_BUILD_TESTS OR MC_ANDROID_BRIDGE)
    find_package(JNI REQUIRED COMPONENTS JVM)
  else()
    find_package(JNI COMPONENTS JVM)
  endif()
  if(JNI_FOUND)
    cmake_path(GET JAVA_INCLUDE_PATH PARENT_PATH jdk_home)
    find_program(MC_JAVAC javac HINTS "${jdk_home}/bin" NO_DEFAULT_PATH REQUIRED)
  endif()
endif()

if(MC_BUILD_TESTS)
  find_package(GTest REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  include(GoogleTest)
endif()
if(MC_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
