// Web Audio playback: one AudioContext, a gain node for effects and one for music.
#include "engine/audio/web/WebSoundEngine.h"

#include <emscripten.h>

#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Texture.h"

namespace {

EM_JS(int, tiplowAudioAvailable, (), {
    return (typeof AudioContext !== 'undefined' || typeof webkitAudioContext !== 'undefined') ? 1 : 0;
});

EM_JS(void, tiplowAudioInit, (), {
    // The AudioContext is made at the first touch, click or key: before one, browsers keep
    // audio locked anyway, and making it (the audio device, its thread) is the costliest step
    // of the page's start. Files are decoded meanwhile by an offline context, which has no
    // device; its buffers play in the real one.
    const audio = {
        ctx: null, effects: null, music: null,
        volumes: [1, 1],      // effects, music: applied when the context is made
        decoder: null,
        deferred: [],         // starts of loops and music asked for before the context
        files: new Map(),     // name -> {buffer, waiting: [start functions], failed}
        playing: new Map(),   // effect id -> source node, or null while its file decodes
        musicSource: null,
        musicName: null,
        musicLoop: false,
    };
    Module.tiplowAudio = audio;
    audio.decodingContext = () => {
        if (audio.ctx) return audio.ctx;
        if (!audio.decoder) {
            const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
            audio.decoder = Offline ? new Offline(1, 1, 44100) : null;
        }
        return audio.decoder;
    };
    const unlock = () => {
        if (document.hidden) return;
        if (!audio.ctx) {
            const Context = window.AudioContext || window.webkitAudioContext;
            let ctx;
            try { ctx = new Context(); } catch (e) { return; }
            audio.ctx = ctx;
            audio.effects = ctx.createGain();
            audio.music = ctx.createGain();
            audio.effects.gain.value = audio.volumes[0];
            audio.music.gain.value = audio.volumes[1];
            audio.effects.connect(ctx.destination);
            audio.music.connect(ctx.destination);
            const deferred = audio.deferred;
            audio.deferred = [];
            for (const start of deferred) start();
        }
        if (audio.ctx.state === 'suspended') audio.ctx.resume();
    };
    for (const type of ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown']) {
        window.addEventListener(type, unlock, { capture: true, passive: true });
    }
    // A hidden tab is silent whatever is playing (the game's own volumes follow separately);
    // a suspended context also stops the clock, so loops resume where they were.
    document.addEventListener('visibilitychange', () => {
        if (!audio.ctx) return;
        if (document.hidden) { if (audio.ctx.state === 'running') audio.ctx.suspend(); }
        else unlock();
    });
});

// Copies the bytes out of the wasm heap before the asynchronous decode.
EM_JS(void, tiplowAudioLoad, (const char* name, const std::uint8_t* data, int size), {
    const audio = Module.tiplowAudio;
    const file = UTF8ToString(name);
    const entry = { buffer: null, waiting: [], failed: false };
    audio.files.set(file, entry);
    const bytes = HEAPU8.slice(data, data + size).buffer;
    const done = (buffer) => {
        entry.buffer = buffer;
        const waiting = entry.waiting;
        entry.waiting = [];
        for (const start of waiting) start();
    };
    const fail = () => {
        entry.failed = true;
        entry.waiting = [];
        if (Module.tiplowLog) Module.tiplowLog('sound: cannot decode ' + file + '; it plays as silence');
    };
    // The promise form is missing in old Safari; the call-back form works everywhere.
    try {
        const p = audio.decodingContext().decodeAudioData(bytes, done, fail);
        if (p && p.catch) p.catch(() => {});
    } catch (e) {
        fail();
    }
});

EM_JS(void, tiplowAudioPlayEffect, (const char* name, unsigned id, int loop), {
    const audio = Module.tiplowAudio;
    const entry = audio.files.get(UTF8ToString(name));
    if (!entry || entry.failed) return;
    // A one-shot sound asked for while the browser holds audio locked (no tap yet, or a hidden
    // tab) belongs to that moment: dropped, not played late when the lock goes.
    if (!loop && (!audio.ctx || audio.ctx.state !== 'running')) {
        audio.dropped = (audio.dropped || 0) + 1;
        return;
    }
    const start = () => {
        if (!audio.playing.has(id)) return;  // stopped while decoding
        if (!audio.ctx) { audio.deferred.push(start); return; }
        const source = audio.ctx.createBufferSource();
        source.buffer = entry.buffer;
        source.loop = !!loop;
        source.connect(audio.effects);
        source.onended = () => { if (audio.playing.get(id) === source) audio.playing.delete(id); };
        audio.playing.set(id, source);
        source.start();
    };
    audio.playing.set(id, null);
    if (entry.buffer) start(); else entry.waiting.push(start);
});

EM_JS(void, tiplowAudioStopEffect, (unsigned id), {
    const audio = Module.tiplowAudio;
    if (!audio.playing.has(id)) return;
    const source = audio.playing.get(id);
    audio.playing.delete(id);
    if (source) { source.onended = null; try { source.stop(); } catch (e) {} }
});

EM_JS(void, tiplowAudioStopAllEffects, (), {
    const audio = Module.tiplowAudio;
    for (const source of audio.playing.values()) {
        if (source) { source.onended = null; try { source.stop(); } catch (e) {} }
    }
    audio.playing.clear();
});

EM_JS(void, tiplowAudioSetVolume, (int music, float volume), {
    const audio = Module.tiplowAudio;
    audio.volumes[music ? 1 : 0] = volume;
    if (audio.ctx) (music ? audio.music : audio.effects).gain.value = volume;
});

EM_JS(void, tiplowAudioStopMusic, (), {
    const audio = Module.tiplowAudio;
    audio.musicName = null;
    if (audio.musicSource) { try { audio.musicSource.stop(); } catch (e) {} }
    audio.musicSource = null;
});

EM_JS(void, tiplowAudioPlayMusic, (const char* name, int loop), {
    const audio = Module.tiplowAudio;
    const file = UTF8ToString(name);
    if (audio.musicSource) { try { audio.musicSource.stop(); } catch (e) {} }
    audio.musicSource = null;
    audio.musicName = file;
    const entry = audio.files.get(file);
    if (!entry || entry.failed) return;
    // A token tells a late decode whether its music is still the one wanted.
    const token = {};
    audio.musicToken = token;
    const start = () => {
        if (audio.musicToken !== token || audio.musicName !== file) return;
        if (!audio.ctx) { audio.deferred.push(start); return; }
        const source = audio.ctx.createBufferSource();
        source.buffer = entry.buffer;
        source.loop = !!loop;
        source.connect(audio.music);
        audio.musicSource = source;
        source.start();
    };
    if (entry.buffer) start(); else entry.waiting.push(start);
});

}  // namespace

namespace tiplow {

bool WebSoundEngine::available() { return tiplowAudioAvailable() != 0; }

WebSoundEngine::WebSoundEngine() { tiplowAudioInit(); }

bool WebSoundEngine::ensureLoaded(const std::string& file) {
    if (loaded_.count(file)) return true;
    if (missing_.count(file)) return false;
    const std::string path = Engine::get().textures().resolve(file);
    std::vector<std::uint8_t> bytes;
    if (path.empty() || !readFileBytes(path, bytes) || bytes.empty()) {
        missing_.insert(file);
        logf("sound: cannot open %s; it plays as silence", file.c_str());
        return false;
    }
    tiplowAudioLoad(file.c_str(), bytes.data(), int(bytes.size()));
    loaded_.insert(file);
    return true;
}

SoundEngine::EffectId WebSoundEngine::playEffect(const std::string& file, bool loop) {
    const EffectId id = reporter_.playEffect(file, loop);
    if (ensureLoaded(file)) tiplowAudioPlayEffect(file.c_str(), id, loop ? 1 : 0);
    return id;
}

void WebSoundEngine::stopEffect(EffectId id) {
    reporter_.stopEffect(id);
    tiplowAudioStopEffect(id);
}

void WebSoundEngine::stopAllEffects() {
    reporter_.stopAllEffects();
    tiplowAudioStopAllEffects();
}

void WebSoundEngine::setEffectsVolume(float volume) {
    reporter_.setEffectsVolume(volume);
    tiplowAudioSetVolume(0, reporter_.effectsVolume());
}

void WebSoundEngine::playMusic(const std::string& file, bool loop) {
    reporter_.playMusic(file, loop);
    musicWaiting_.clear();
    if (ensureLoaded(file)) {
        tiplowAudioPlayMusic(file.c_str(), loop ? 1 : 0);
    } else {
        tiplowAudioStopMusic();
        musicWaiting_ = file;
        musicWaitingLoops_ = loop;
    }
}

void WebSoundEngine::filesArrived() {
    missing_.clear();
    if (musicWaiting_.empty() || !ensureLoaded(musicWaiting_)) return;
    tiplowAudioPlayMusic(musicWaiting_.c_str(), musicWaitingLoops_ ? 1 : 0);
    musicWaiting_.clear();
}

void WebSoundEngine::stopMusic() {
    musicWaiting_.clear();
    reporter_.stopMusic();
    tiplowAudioStopMusic();
}

void WebSoundEngine::setMusicVolume(float volume) {
    reporter_.setMusicVolume(volume);
    tiplowAudioSetVolume(1, reporter_.musicVolume());
}

}  // namespace tiplow
