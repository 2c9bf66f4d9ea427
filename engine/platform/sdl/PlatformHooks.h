// The fixed list of hooks every platform fills in, as a commented template: copy it into a new
// platform folder (android/, ...) and fill in each body. The desktop (SdlPlatform.cpp) and the
// web platform implement exactly these; nothing else in the engine asks which platform it is.
#pragma once

#if 0  // template only: not compiled

namespace tiplow::myplatform {

class MyPlatform {
public:
    // Reads flags and environment: --assets, --settings, --seed, --analytics-endpoint,
    // --tracking-id (set as Engine options "analytics-endpoint" / "tracking-id").
    explicit MyPlatform(Options options);

    // The whole run: createFrame(), install the services, search paths and touch dispatcher,
    // start the application, then loop { pollInput(); director.mainLoop(dt); sound.update();
    // director.drawScene(renderer); swap(); } until quit(). Returns the exit status.
    int run(std::unique_ptr<Application> app);

private:
    // 1. Create the frame: window / canvas / surface and a GL ES 2 context, then the
    //    GLRenderer with this platform's GL lookup function. No context: a clear message and
    //    a non-zero exit, never a crash. Tell the director the frame size in pixels
    //    (director.setFrameSize), again on every resize; any size >= 1 x 1 works.
    bool createFrame();

    // 2. Poll input: pointers and fingers → TouchDispatcher::touchesBegan/Moved/Ended/Cancelled
    //    in frame pixels (y down), one call per phase with every finger of that phase; the
    //    back key → backKey(); hidden / minimised / focus lost → cancelAllTouches() and
    //    applicationDidEnterBackground(); shown again → applicationWillEnterForeground().
    void pollInput();

    // 3. Swap: present the drawn frame (vsync where the platform has it).
    void swap();

    // 4. Time: seconds since some fixed moment, monotonic; dt = now() - last frame's now(),
    //    capped so a stall does not jump the game ahead.
    double now();

    // 5. Quit: the user closed the window / the host finished the activity. Flush settings,
    //    release the scene, then the services, then the GL context.
    void quit();
};

}  // namespace tiplow::myplatform

#endif
