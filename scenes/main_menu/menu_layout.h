// The main menu's picture as data: what stands where, in design units.
#pragma once

namespace numberzoo {

struct MenuItem {
    const char* file;
    double x, y;
};

inline constexpr MenuItem kMenuBackground{"mainscreen_background.png", 512, 384};
inline constexpr MenuItem kMenuTitle{"Title.png", 340, 630};
inline constexpr MenuItem kMenuExit{"Game_Exit.png", 60, 585};
inline constexpr MenuItem kMenuRating{"game_rating.png", 65, 710};
// Learn Numbers, number matching, find the number: top to bottom.
inline constexpr MenuItem kMenuButtons[3] = {
    {"game_learn_btn.png", 900, 660},
    {"game_game1_btn.png", 900, 500},
    {"game_game2_btn.png", 900, 340},
};
inline constexpr const char* kMenuButtonNames[3] = {"Learn_Button", "Game1_Button", "Game2_Button"};
inline constexpr MenuItem kMenuAnimalLine{"Animal_Line.png", 515, 49};

// Numbered pictures: animal n and eye blink n.
inline constexpr const char* kAnimalFile = "mainscreen_animal%d.png";
inline constexpr const char* kEyeBlinkFile = "animal_eyeblink_%d.png";

struct AnimalPlace {
    double x, y;  // bottom centre, design units
    int zOrder;   // 5, 6 and 8 stand behind the others
};
inline constexpr AnimalPlace kAnimals[9] = {
    {0, 0, 0},  // unused: animals are numbered from 1
    {343, 12, 2}, {704, 22, 2}, {524, 12, 2}, {127, 31, 2},
    {476, 174, 1}, {908, -40, 1}, {179, 226, 2}, {641, 422, 1},
};

struct EyeBlink {
    int animal;
    float x, y;       // in the animal's own space
    float visibleFor;  // seconds
    float hiddenFor;
};
inline constexpr EyeBlink kEyeBlinks[17] = {
    {0, 0, 0, 0, 0},  // unused: blinks are numbered from 1
    {6, 143, 232, 0.25f, 2.6f}, {6, 209, 219, 0.25f, 2.6f},
    {2, 98, 178, 0.26f, 2.7f},  {2, 149, 160, 0.26f, 2.7f},
    {3, 59, 129, 0.24f, 2.9f},  {3, 123, 138, 0.24f, 2.9f},
    {1, 103, 169, 0.23f, 2.5f}, {1, 136, 178, 0.23f, 2.5f},
    {4, 72, 99, 0.24f, 2.4f},   {4, 136, 101, 0.24f, 2.4f},
    {5, 105, 202, 0.25f, 2.8f}, {5, 202, 203, 0.25f, 2.8f},
    {7, 82, 235, 0.25f, 2.8f},  {7, 131, 221, 0.25f, 2.8f},
    {8, 91, 235, 0.25f, 2.8f},  {8, 145, 225, 0.25f, 2.8f},
};

}  // namespace numberzoo
