#pragma once

// The small files of one playable level: the gameplay screen with the
// nodes its scene class looks up, a level of one road with a main office
// and a mill, and the level's configuration of two timed stages.

#include "GameDataFixtures.h"

#include <string>

namespace qen {
namespace test {

inline std::string vector3Property(const char* name, const char* value) {
    return std::string("<vector3d Name=\"") + name + "\" Value=\"" + value + "\" />";
}

inline std::string withText(const std::string& type, const std::string& name) {
    return sceneNode(type, name, sceneNode("TextNode", "TextLevel"), boundsProperty(100, 40));
}

// The level's clock: one checkpoint per stage, copied from "Checkpoint".
inline std::string timeBar() {
    return sceneNode("GProgressBarWithCheckpointsNode",
                     "TimeProgressBar",
                     sceneNode("BaseNode", "Checkpoint"),
                     boundsProperty(300, 20));
}

inline std::string gamePlayScene() {
    const std::string gameMenu =
        sceneNode("BaseNode",
                  "GameMenu",
                  withText("ButtonNode", "StartLevelButton") + withText("BaseNode", "PressClickNode") +
                      sceneNode("BaseNode", "PauseText", lastingStates({"Appear", "Disappear"})) +
                      sceneNode("BaseNode", "UpperPanel", sceneNode("BaseNode", "TimeNode", timeBar())) +
                      sceneNode("BaseNode", "LeftPanel"));
    const std::string rightPanel =
        sceneNode("BaseNode", "RightPanel", button("NextStageButton") + button("MenuButton"));
    const std::string hints = sceneNode("BaseNode",
                                        "HintNode",
                                        sceneNode("GHintNode",
                                                  "GameHint",
                                                  lastingStates({"Appear", "Disappear"}),
                                                  "<string Name=\"TemplateName\" Value=\"GameHint\" />") +
                                            sceneNode("BaseNode", "PersonageHint"));
    const std::string markers =
        sceneNode("GMarkerNode", "Marker1") + sceneNode("BaseNode", "Deep", sceneNode("GMarkerNode", "Marker2"));
    return sceneFile(
        "GGamePlayScene", "GamePlay", sceneNode("BaseNode", "Scene", gameMenu + rightPanel + hints + markers));
}

// A grid of 4 x 2 cells of 32 units at (64, 32) with the road along its
// first row; the office's arrival point (70, 40) and the mill's (185, 60)
// lie on the road's first and last cells, the rock's (130, 52) between.
// `rockProperties` go to the rock's own, `rockChildren` below it.
inline std::string roadLevelScene(const std::string& rockProperties = std::string(),
                                  const std::string& rockChildren = std::string()) {
    const std::string grid = sceneNode(
        "GWGridNode", "WGrid", "", vector3Property("Position", "64;32;0") + vector3Property("Bounds", "128;64;0"));
    const std::string roads =
        sceneNode("BaseNode",
                  "SplineRoads",
                  sceneNode("GSplineNode", "Road", "", "<string Name=\"Vertices\" Value=\"64;52,192;52\" />"));
    const std::string house = "<string Name=\"TemplateName\" Value=\"House\" />";
    const std::string office =
        sceneNode("GMajorOfficeNode",
                  "Office",
                  "",
                  house + vector3Property("Position", "70;40;0") + vector3Property("Bounds", "0;0;0"));
    const std::string mill =
        sceneNode("GBuildingNode",
                  "Mill",
                  sceneNode("BaseNode", "WorkerArrivalPosition", "", vector3Property("Position", "185;60;0")),
                  house);
    const std::string buildings = sceneNode("ControlNode", "Buildings", office + mill);
    const std::string rock = sceneNode(
        "GOnRoadLocationNode",
        "Rock",
        sceneNode("BaseNode", "WorkerArrivalPosition", "", vector3Property("Position", "130;52;0")) + rockChildren,
        "<string Name=\"TemplateName\" Value=\"Rock\" />" + rockProperties);
    return sceneFile(
        "GGameLevelScene",
        "Level",
        sceneNode("BaseNode", "Scene", grid + roads + buildings + sceneNode("BaseNode", "OnRoadLocations", rock)));
}

inline std::string levelConfiguration(bool clockOn = true) {
    return std::string("<?xml version=\"1.0\"?>\n<Level>\n<IsClockOn Value=\"") + (clockOn ? "true" : "false") +
           "\"/>\n<Workers Name=\"Worker1\" Value=\"3\"/>\n<Objectives>\n"
           "<Stage Name=\"S1\" Time=\"60\"><ObjectivesGroup Name=\"G1\"><Objective Type=\"Workers\" Value=\"2\"/>"
           "</ObjectivesGroup></Stage>\n"
           "<Stage Name=\"S2\" Time=\"90\"><ObjectivesGroup Name=\"G2\"><Objective Type=\"Workers\" Value=\"3\"/>"
           "</ObjectivesGroup></Stage>\n</Objectives>\n</Level>\n";
}

// A tutorial window with every part the tutorial controller dresses.
inline std::string tutorialWindow(const std::string& name) {
    const std::string hintWindow =
        sceneNode("BaseNode", "HintWindow", sceneNode("TextNode", "Text") + button("SkipTutorialButton"));
    return sceneNode("GDialogNode",
                     name,
                     sceneNode("BaseNode", "Darkening") + sceneNode("BaseNode", "VARNO") +
                         sceneNode("BaseNode", "Character") + button("SkipButton") + hintWindow);
}

// A text panel of the game hint: its text over its background.
inline std::string hintPanel(const std::string& name) {
    return sceneNode(
        "BaseNode", name, sceneNode("TextNode", "Text") + sceneNode("BaseNode", "Bg", "", boundsProperty(120, 30)));
}

// The game's templates the tutorials and the game hint are made from: the
// four tutorial windows, the arrow, the spotlight hole, the guideline and
// the game hint's look.
inline std::string gameTemplates() {
    std::string windows;
    for (const char* name :
         {"TutorialWindow", "TutorialWindowQuest", "TutorialWindowSmall", "TutorialWindowQuestSmall"})
        windows += tutorialWindow(name);
    const std::string gameHint =
        sceneNode("BaseNode",
                  "GameHint",
                  sceneNode("BaseNode", "Build") + sceneNode("BaseNode", "Produce") + sceneNode("BaseNode", "Equal") +
                      hintPanel("UpperText") + hintPanel("LowerText") + sceneNode("BaseNode", "Arrow"));
    return sceneFile("TemplateCollectionNode",
                     "TemplateCollection",
                     windows + sceneNode("BaseNode", "TutorialArrowNew") +
                         sceneNode("GNineGridHoleNode", "TutorialHole") + sceneNode("BaseNode", "Guideline") +
                         gameHint);
}

// The first-run data, a dictionary with the level caption, and level 1.
inline void writeLevelData(const SDataFolder& data) {
    writeFirstRunData(data);
    data.write("assets_en/strings/Dictionary.xml",
               dictionary("<s n=\"PlayerName\">Wren</s><s n=\"TitleName\">Kettlemere</s>"
                          "<s n=\"MainMenu_WelcomeTxt\">Hello, #P!</s><s n=\"GamePlay_LEVEL\">Level #P</s>"));
    data.write("assets/scenes/GamePlayScene.qscn", gamePlayScene());
    data.write("assets/levels/level1/Level.qscn", roadLevelScene());
    data.write("assets/levels/level1/LevelConfiguration.xml", levelConfiguration());
}

} // namespace test
} // namespace qen
