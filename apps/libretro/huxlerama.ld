/* The core shows the frontend its retro_* entry points and nothing else. */
{
  global: retro_*;
  local: *;
};
