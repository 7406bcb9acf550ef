# Settings of the build that must never be literals in the code. They land in a generated
# header, build_settings.h; the demo and tests override the secrets at run time.
set(SHELL_ROOT_URL_DEV "http://127.0.0.1:7800/pz/api_active.php" CACHE STRING "Server-list address of the development server")
set(SHELL_ROOT_URL_KR "" CACHE STRING "Server-list address of the Korean region")
set(SHELL_ROOT_URL_TW "" CACHE STRING "Server-list address of the Taiwanese region")
set(SHELL_HTTP_SECRET_KEY "" CACHE STRING "Server-list signing key (32 lowercase hex digits); prefer --secret-file")
set(SHELL_SCRIPT_DECRYPT_SEED "0" CACHE STRING "Seed of the script-archive cipher (unsigned 32-bit)")
set(SHELL_ANDROID_PLAYER_CLASS "com.game.engine.GamePlayer" CACHE STRING "Class whose static field currentActivity holds the activity")
set(SHELL_ANDROID_ENGINE_LOADED_METHOD "OnEngineLoaded" CACHE STRING "Activity method told that the engine has loaded")
set(SHELL_ANDROID_CRASH_REPORT_METHOD "SetCrashReportAppInfo" CACHE STRING "Activity method that sets up the crash-report service")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
add_library(build_settings INTERFACE)
target_include_directories(build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
