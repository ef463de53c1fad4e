// The JavaScript side of the web platform (web_*.js, a file a facility), as
// C++ sees it: the platform's own, never the host's.
// Strings and pixel buffers the functions return are malloc'd: free them.
#pragma once

#include <cstdint>

extern "C" {
int nz_web_install(const char* canvasSelector);
int nz_web_webgl_lost();
// Puts `count` rectangles (x, y, w, h each) of the w x h R G B A frame onto
// the canvas through its 2D context; 0 when it has none.
int nz_web_canvas_show(const uint32_t* frame, int width, int height, const int* rects, int count);
void nz_web_game_ended();
void nz_web_canvas_css_size(const char* selector, double* width, double* height, double* ratio);
int nz_web_open_url(const char* url);
int nz_web_keep_screenshot(const char* name, const uint8_t* rgba, int width, int height);

// box: width, height, first baseline and line height of the picture (all 0:
// the page measures); *laidOut says whether the page drew into that box.
uint8_t* nz_web_text_render(const char* text, const char* font, int size, int outline, int r, int g, int b, int apart,
                            const int* box, int* width, int* height, int* laidOut);

int nz_web_storage_usable(const char* prefix);
char* nz_web_storage_get(const char* key);
int nz_web_storage_set(const char* key, const char* value);
char* nz_web_storage_keys(const char* prefix);
void nz_web_storage_clear(const char* prefix);

// A picture the page decoded ahead (web_pictures.js): its size, then the
// number the page holds it under; 0 when the page has none for `path`. A
// held picture goes into the bound texture, or is copied to `into`, or is
// let go of; each lets go of it, and is 0 when nothing is held under `held`.
int nz_web_decoded_picture_size(const char* path, int* width, int* height);
int nz_web_decoded_picture_hold(const char* path);
int nz_web_held_picture_upload(int held);
int nz_web_held_picture_copy(int held, uint8_t* into);
int nz_web_held_picture_release(int held);

int nz_web_audio_start();
int nz_web_audio_unlocked();
void nz_web_music_play(const char* path, int loop);
void nz_web_music_stop();
void nz_web_music_pause();
void nz_web_music_resume();
void nz_web_music_volume(double volume);
int nz_web_music_playing();
int nz_web_effect_play(unsigned id, const char* path, int loop, double pitch, double pan, double gain);
void nz_web_effect_stop(unsigned id);
void nz_web_effects_stop_all();
void nz_web_effects_pause_all();
void nz_web_effects_resume_all();
void nz_web_effects_volume(double volume);
int nz_web_effect_playing(unsigned id);
void nz_web_sound_preload(const char* path);
void nz_web_sounds_release_idle();
}
