#pragma once

#include "core/Types.h"
#include "core/containers/String.h"
#include "core/math/Rect.h"
#include "core/math/Size2d.h"
#include "core/math/Vector2d.h"

#include <functional>

namespace qen {

class CProfileService;

// The decisions the game's start-up and window handling take from a few
// numbers, kept apart from the application so that each can be checked on
// its own: the letterbox fitting of the design picture, the window size,
// the settings defaults, the language folder and the data paths a developer
// key may open.

// The design resolution every scene is authored for.
constexpr f32 DesignWidth = 1024.f;
constexpr f32 DesignHeight = 768.f;
// A desktop this high or lower only runs the game full screen.
constexpr s32 SmallDesktopHeight = 850;
// The wide window needs a desktop this much wider than itself.
constexpr s32 WideWindowMargin = 20;

// How the design picture sits in a screen: the two black bars (left and
// right, or top and bottom), the position and scale of the scene manager,
// and whether the picture is simply stretched.
struct SScreenFit {
    core::recti firstBar;
    core::recti secondBar;
    core::vector2df position;
    core::vector2df scale;
    bool stretched = false;
    f32 screenRatio = 0.f;
    f32 designRatio = 0.f;
    f32 ratioDifference = 0.f;
};

// Screens within a tenth of the design's ratio are stretched; narrower
// ones get bars above and below; wider ones are scaled to the height and
// centred, with bars hiding only what lies beyond a ratio of 1.6. The side
// bars are never narrower than nothing: between about 1.47 and 1.6 the
// computed width would be negative.
SScreenFit computeScreenFit(s32 width, s32 height);

// The normal window, or the wide one when the wide mode is on and the
// desktop is wider than the wide window plus its margin.
core::size2d<int> chooseWindowSize(bool autoWideMode,
                                   s32 desktopWidth,
                                   const core::size2d<int>& normalSize,
                                   const core::size2d<int>& wideSize);

// Registers the common and the player defaults of the settings, in the
// order in which new entries appear in the profile files.
void registerSettingsDefaults(CProfileService& profiles);

// The language folder for the user's first preferred language (as
// "en" or "en-US"): exactly "en", "ru" or "de" take the folder the build
// names for that language (none configured: no language folder); any other
// text, the empty one included, takes "assets_en".
core::stringw chooseLanguageFolder(const core::stringc& firstLanguage);

// A data path given relative to the main data folder `assetsRoot` (for
// example "../assets_en/strings/Dictionary.xml"), made absolute and
// normalised. Empty when the path is absolute or, once resolved, leaves
// `dataRoot`, the folder that holds every data folder.
core::stringw
resolveDataPath(const core::stringw& dataRoot, const core::stringw& assetsRoot, const core::stringw& relativePath);

// The folder that holds the game's data folders, for an executable in
// `executableFolder`: the executable's own folder when an "assets" folder
// lies beside it (the build tree, or a folder unpacked whole), otherwise
// "../share/kettlemere" of it when that holds one (an installed game:
// bin/kettlemere and share/kettlemere/assets). When neither holds data, the
// executable's folder, where the start-up then reports the missing data.
// `hasAssets` tells whether a folder holds an "assets" folder.
core::stringw chooseDataFolder(const core::stringw& executableFolder,
                               const std::function<bool(const core::stringw& folder)>& hasAssets);

} // namespace qen
