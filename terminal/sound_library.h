// ALSA's library, loaded with dlopen() when the sound output starts instead of
// being linked into the program: a run that plays no tone (the word Q) does
// not pay for mapping and relocating it, which costs more at start-up than
// the rest of the program's own start, and a machine without the library
// runs silent instead of not starting. Built only with ALSA's headers
// (KELVARIN_WITH_ALSA).
#pragma once

#include <alsa/asoundlib.h>

// Every ALSA routine the sound output calls.
#define KELVARIN_ALSA_ROUTINES(ROUTINE)                                                            \
    ROUTINE(snd_lib_error_set_handler)                                                             \
    ROUTINE(snd_pcm_open)                                                                          \
    ROUTINE(snd_pcm_nonblock)                                                                      \
    ROUTINE(snd_pcm_close)                                                                         \
    ROUTINE(snd_pcm_hw_params_sizeof)                                                              \
    ROUTINE(snd_pcm_hw_params_any)                                                                 \
    ROUTINE(snd_pcm_hw_params_set_access)                                                          \
    ROUTINE(snd_pcm_hw_params_set_format)                                                          \
    ROUTINE(snd_pcm_hw_params_set_channels)                                                        \
    ROUTINE(snd_pcm_hw_params_set_rate_near)                                                       \
    ROUTINE(snd_pcm_hw_params_set_buffer_time_near)                                                \
    ROUTINE(snd_pcm_hw_params_set_period_time_near)                                                \
    ROUTINE(snd_pcm_hw_params)                                                                     \
    ROUTINE(snd_pcm_get_params)                                                                    \
    ROUTINE(snd_pcm_sw_params_sizeof)                                                              \
    ROUTINE(snd_pcm_sw_params_current)                                                             \
    ROUTINE(snd_pcm_sw_params_set_start_threshold)                                                 \
    ROUTINE(snd_pcm_sw_params_set_avail_min)                                                       \
    ROUTINE(snd_pcm_sw_params)                                                                     \
    ROUTINE(snd_pcm_writei)                                                                        \
    ROUTINE(snd_pcm_recover)                                                                       \
    ROUTINE(snd_pcm_prepare)                                                                       \
    ROUTINE(snd_pcm_drop)

// The routines as found in the loaded library, each under its own name and
// with the type its header declares.
struct AlsaLibrary {
#define KELVARIN_ALSA_ENTRY(name) decltype(&::name) name;
    KELVARIN_ALSA_ROUTINES(KELVARIN_ALSA_ENTRY)
#undef KELVARIN_ALSA_ENTRY
};

// Loads the library the first time; gives its routines, or null when it or
// one of them cannot be found. Called from the sound output's thread only.
const AlsaLibrary* LoadAlsaLibrary();
