// Where the platforms show the host's camera and look-book: the scenes whose main layer is one
// of these classes (the four activities; never the splash, title or chooser).
#pragma once

#include <string>
#include <vector>

namespace tiplow {

inline std::vector<std::string> hostOverlayScenes() {
    return {"SpaView", "MakeUpView", "HairSalon", "DressUpView"};
}

// What photos leave out: the activities' gear menu, which the child counts with the host's
// buttons.
inline std::vector<std::string> hostOverlayPhotoHides() { return {"BMSMenu"}; }

}  // namespace tiplow
