/*
 * Works out the start-up decisions from the arguments alone: how the design picture sits in a
 * screen, which window size and language folder to take, where the data lies and which data paths
 * may be opened. The functions share constants but no changing state, and none calls another. Only
 * registerSettingsDefaults changes what it is given, and only chooseDataFolder asks about real
 * folders, through its callback.
 */
#include "game/app/GStartupChoices.h"

#include "core/io/Path.h"
#include "core/properties/CPropertyData.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"

#include <cmath>
#include <filesystem>

namespace qen {

namespace {

// Screens whose ratio lies within this share of the design's are stretched.
constexpr f32 StretchTolerance = 0.1f;
// The widest ratio the picture may cover before side bars hide the rest.
constexpr f32 WidestShownRatio = 1.6f;

// The folder each of the three languages with a folder of their own takes.
// Only English ships one; the others fall back to the main data alone.
struct SLanguageFolder {
    // Compared as a whole text, so "en-US" matches no row.
    const c8* language;
    const wchar_t* folder;
};
constexpr SLanguageFolder ExtraLocFolders[] = {
    {"en", L"assets_en"},
    {"ru", L""},
    {"de", L""},
};

// The set grabs the value; the reference of its making is ours to drop.
void addValue(CProfile* set, const c8* name, IPropertyData* value) {
    set->add(name, value);
    value->releaseRef();
}
void addBool(CProfile* set, const c8* name, bool value) { addValue(set, name, new CPropertyDataBool(value)); }
void addInt(CProfile* set, const c8* name, s32 value) { addValue(set, name, new CPropertyDataInt(value)); }
void addFloat(CProfile* set, const c8* name, f32 value) { addValue(set, name, new CPropertyDataFloat(value)); }

// The options every set has, common and player alike.
void addSharedOptions(CProfile* set) {
    addBool(set, "FullScreen", true);
    addBool(set, "WindowsCursor", false);
    addBool(set, "SoundOn", true);
    addBool(set, "MusicOn", true);
    addFloat(set, "SoundVolume", 40.f);
    addFloat(set, "MusicVolume", 40.f);
}

} // namespace

SScreenFit computeScreenFit(s32 width, s32 height) {
    SScreenFit fit;
    const f32 w = static_cast<f32>(width);
    const f32 h = static_cast<f32>(height);
    fit.screenRatio = height > 0 ? w / h : 0.f;
    fit.designRatio = DesignWidth / DesignHeight;
    // Measured as a share of the design's 4/3: 1280 by 1024 (1.25) differs by 0.0625 and is
    // stretched, 1366 by 768 (about 1.78) differs by about 0.33 and is not.
    fit.ratioDifference = std::fabs(fit.screenRatio - fit.designRatio) / fit.designRatio;
    if (fit.ratioDifference < StretchTolerance) {
        fit.stretched = true;
        // Both bars are empty and lie on the side edges; the axes take separate scales, so the
        // picture fills the screen.
        fit.firstBar = core::recti(0, 0, 0, height);
        fit.secondBar = core::recti(width, 0, width, height);
        fit.scale = core::vector2df(w / DesignWidth, h / DesignHeight);
        return fit;
    }
    // The width the picture needs at full screen height. On 1024 by 1024 that is 1365, more than
    // there is, so the width sets the scale instead: the picture becomes 768 high with 128 pixels
    // above and below.
    const s32 fitWidth = static_cast<s32>(h * fit.designRatio);
    if (fitWidth > width) {
        const s32 fitHeight = static_cast<s32>(w / fit.designRatio);
        const f32 top = static_cast<f32>(height - fitHeight) * 0.5f;
        fit.firstBar = core::recti(0, 0, width, static_cast<s32>(top));
        // Measured from the truncated top, so the lower bar takes the extra pixel when the
        // leftover height is odd, while position keeps the half.
        fit.secondBar = core::recti(0, static_cast<s32>(top) + fitHeight, width, height);
        fit.position = core::vector2df(0.f, top);
        fit.scale = core::vector2df(w / DesignWidth, w / DesignWidth);
        return fit;
    }
    // Half the width beyond the widest shown ratio, rounded up, plus one pixel. On 1366 by 768 the
    // half is 68.6 and the bar 70 wide, while the design picture starts at 171; what the scene
    // draws between the two stays visible.
    s32 bar = static_cast<s32>(std::ceil((fit.screenRatio - WidestShownRatio) / fit.screenRatio * w * 0.5f)) + 1;
    // At 1152 by 768 (ratio 1.5) the sum gives -37, which would turn the first bar inside out.
    if (bar < 0)
        bar = 0;
    fit.firstBar = core::recti(0, 0, bar, height);
    fit.secondBar = core::recti(width - bar, 0, width, height);
    fit.position = core::vector2df(static_cast<f32>(width - fitWidth) * 0.5f, 0.f);
    fit.scale = core::vector2df(h / DesignHeight, h / DesignHeight);
    return fit;
}

core::size2d<int> chooseWindowSize(bool autoWideMode,
                                   s32 desktopWidth,
                                   const core::size2d<int>& normalSize,
                                   const core::size2d<int>& wideSize) {
    // Strictly wider: a wide window of 1280 needs a desktop of at least 1301. Heights play no
    // part.
    if (autoWideMode && desktopWidth > wideSize.Width + WideWindowMargin)
        return wideSize;
    return normalSize;
}

void registerSettingsDefaults(CProfileService& profiles) {
    CProfile* common = profiles.CommonDefaults;
    // The class of a default matters as much as its number: getSettingFloat reads 0.0 from a
    // volume stored as an int.
    addSharedOptions(common);
    // Stored for the options of a later version; nothing reads them.
    addBool(common, "VSync", true);
    addInt(common, "AntiAlias", 0);
    addInt(common, "VideoDriver", 2);

    CProfile* player = profiles.ProfileDefaults;
    addSharedOptions(player);
    addInt(player, "MaxUnlockedLevelIndex", -1);
    addInt(player, "LevelIndex", -1);
    addInt(player, "FirstPassedLevelNum", -1);
    addBool(player, "IsLevelLastScene", false);
    addBool(player, "PlayFirstLevel", true);
    addBool(player, "ShowFinalCredits", false);
    addBool(player, "AutoWideMode", true);
    addBool(player, "HeroicMode", false);
}

core::stringw chooseLanguageFolder(const core::stringc& firstLanguage) {
    for (const SLanguageFolder& entry : ExtraLocFolders) {
        // A regional form such as "ru-RU" equals no entry and so ends at the fallback below, not
        // at the folder of "ru".
        if (firstLanguage == entry.language)
            return core::stringw(entry.folder);
    }
    return core::stringw(L"assets_en");
}

core::stringw
resolveDataPath(const core::stringw& dataRoot, const core::stringw& assetsRoot, const core::stringw& relativePath) {
    namespace fs = std::filesystem;
    const fs::path relative(core::toSystemPath(relativePath).c_str());
    // Absolute paths must go before the join below, since joining an absolute path would discard
    // assetsRoot.
    if (relativePath.empty() || relative.is_absolute())
        return core::stringw();
    const fs::path root = fs::path(core::toSystemPath(dataRoot).c_str()).lexically_normal();
    // Resolved on the text alone, so the file need not exist. With assetsRoot "/g/assets",
    // "../assets_en/a.xml" becomes "/g/assets_en/a.xml", while "../../x" becomes "/x", outside a
    // root of "/g".
    const fs::path resolved = (fs::path(core::toSystemPath(assetsRoot).c_str()) / relative).lexically_normal();
    // Inside the root means: the root's parts are the resolved path's first
    // parts, and no ".." is left over.
    const fs::path inside = resolved.lexically_relative(root);
    // An empty result means that no relative path leads from the root to the target; "." is the
    // root folder itself, which is refused too.
    if (inside.empty() || inside.native().rfind("..", 0) == 0 || inside == ".")
        return core::stringw();
    return core::fromSystemPath(resolved.c_str());
}

core::stringw chooseDataFolder(const core::stringw& executableFolder,
                               const std::function<bool(const core::stringw& folder)>& hasAssets) {
    core::stringw folder = executableFolder;
    // Stops at one character so that the root folder "/" survives.
    while (folder.size() > 1 && core::isPathSeparator(folder[folder.size() - 1]))
        folder = folder.subString(0, folder.size() - 1);
    if (hasAssets(folder))
        return folder;
    const core::stringw installed = folder + L"/../share/kettlemere";
    if (hasAssets(installed)) {
        namespace fs = std::filesystem;
        // Takes the ".." out, so "/usr/bin/../share" becomes "/usr/share" in the paths built from
        // it.
        return core::fromSystemPath(fs::path(core::toSystemPath(installed).c_str()).lexically_normal().c_str());
    }
    return folder;
}

} // namespace qen
