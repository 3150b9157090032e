# Sourced by the RetroArch tests. retroarch_config DIR: the settings both runs share, on standard
# output: no menu, no sound card, the screenshot taken from the core's own frame rather than from
# the window, and every file RetroArch writes kept in DIR.
retroarch_config() {
  cat <<CFG
audio_driver = "null"
video_driver = "gl"
menu_driver = "null"
video_vsync = "false"
video_gpu_screenshot = "false"
pause_nonactive = "false"
config_save_on_exit = "false"
savestate_directory = "$1"
savefile_directory = "$1"
system_directory = "$1"
screenshot_directory = "$1"
CFG
}
