// What the player reads against what the host does: the sizes `nearest` gives, as the settings
// file's comment, the manual page and the README state them, and the gamepad controls the
// manual page, the README and the settings file's comment name, every one a name the bindings
// take.

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/sdl/settings.h"
#include "platform/sdl/sharp_scaler.h"

namespace hux {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Line breaks, a comment's "#" and a page's indentation are all one space.
std::string flowed(const std::string& text) {
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n' && i + 1 < text.size() && text[i + 1] == '#') ++i;
    if (c == ' ' || c == '\t' || c == '\n' || (c == '#' && space)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

struct Document {
  const char* name;
  std::string text;
};
std::vector<Document> documents() {
  return {{"the settings file", defaultSettingsText()},
          {"huxlerama(6)", readFile(HUX_SOURCE_DIR "/docs/man/huxlerama.6.scd")},
          {"README.md", readFile(HUX_SOURCE_DIR "/README.md")}};
}

TEST(Documents, GiveTheSizesNearestDraws) {
  struct Size {
    int w, h;
  };
  for (const Document& d : documents()) {
    ASSERT_FALSE(d.text.empty()) << d.name;
    const std::string text = flowed(d.text);
    for (Size window :
         {Size{960, 720}, Size{1280, 960}, Size{1920, 1080}, Size{2560, 1440}, Size{1600, 1200}}) {
      const PictureRect r = pictureRect(window.w, window.h, Scale::nearest);
      const std::string said = std::to_string(window.w) + " x " + std::to_string(window.h) + ": " +
                               std::to_string(r.w) + " x " + std::to_string(r.h);
      EXPECT_NE(text.find(said), std::string::npos) << d.name << " does not say \"" << said << '"';
    }
    EXPECT_NE(text.find("exactly 4:3 at 1600 x 1200"), std::string::npos) << d.name;
    EXPECT_EQ(text.find("always 4:3"), std::string::npos) << d.name;
  }
}

// A gamepad control's name as the bindings read it: SDL's button, or an axis and a direction.
bool isControl(const std::string& name) {
  const char last = name.empty() ? 0 : name.back();
  if (last == '+' || last == '-') {
    return SDL_GameControllerGetAxisFromString(name.substr(0, name.size() - 1).c_str()) !=
           SDL_CONTROLLER_AXIS_INVALID;
  }
  return SDL_GameControllerGetButtonFromString(name.c_str()) != SDL_CONTROLLER_BUTTON_INVALID;
}

TEST(Documents, NameOnlyGamepadControlsTheBindingsTake) {
  // Where each lists the controls, and how it marks a name.
  struct Listing {
    std::string text;
    const char* from;
    const char* to;
    std::regex name;
  };
  const std::vector<Document> docs = documents();
  const Listing listings[] = {
      {docs[0].text, "\n[gamepad]", "\nup = ", std::regex(R"(([a-z]+[+-]?)[,.])")},
      {docs[1].text, "*[gamepad]*", "# DATA FILES", std::regex(R"(\*([a-z]+[+-]?)\*)")},
      {docs[2].text, "Gamepad controls are SDL's names", "A stick's direction",
       std::regex(R"(`([a-z]+[+-]?)`)")},
  };
  for (std::size_t i = 0; i < std::size(listings); ++i) {
    const Listing& l = listings[i];
    const std::size_t from = l.text.find(l.from);
    ASSERT_NE(from, std::string::npos) << docs[i].name;
    const std::size_t to = l.text.find(l.to, from);
    ASSERT_NE(to, std::string::npos) << docs[i].name;
    const std::string part = l.text.substr(from, to - from);
    int names = 0;
    for (std::sregex_iterator it(part.begin(), part.end(), l.name), end; it != end; ++it) {
      const std::string name = (*it)[1];
      // The page's own words in the same marks (a section's name, an action's) are no control.
      if (name == "gamepad" || name == "insert") continue;
      ++names;
      EXPECT_TRUE(isControl(name)) << docs[i].name << " names \"" << name << "\"";
    }
    EXPECT_GE(names, 20) << docs[i].name << ": the list of controls was not found";
  }
}

}  // namespace
}  // namespace hux
