// Theme: the look every window shares, read from assets/ui/Theme.json.
//
//   {"colors": {"primary": "#FFB23F", ...},
//    "styles": {"title": {"fontSize": 72, "bold": true, "color": "@text"}, ...},
//    "pieces": {"PrimaryButton": NODE, ...}}
//
// Layouts name a colour as "@primary" in any Color field, a text style as "style" on a component
// (its fields first, the component's own fields win) and a piece as {"piece": "PrimaryButton", ...}
// (expanded by LayoutLoader). Code reads the same colours with Theme::Shipped()->ColorOr(...).
#pragma once

#include "platform/tween/Color.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Theme {
  public:
    // A theme from its document; problems are kept in Errors(), each naming the file.
    static std::shared_ptr<const Theme> Parse(const nlohmann::json& document, const std::string& file);
    // A missing or broken file gives an empty theme whose Errors() say why.
    static std::shared_ptr<const Theme> Load(const std::string& path);
    // <uiFolder>/Theme.json, read once and read again only when the file changes.
    static std::shared_ptr<const Theme> ForFolder(const std::string& uiFolder);
    // The theme of the shipped assets/ui.
    static std::shared_ptr<const Theme> Shipped();

    const std::string& File() const { return file; }
    const std::vector<std::string>& Errors() const { return errors; }

    // name without the "@".
    std::optional<Color> FindColor(std::string_view name) const;
    Color ColorOr(std::string_view name, Color fallback) const;
    const nlohmann::json* FindStyle(std::string_view name) const;
    const nlohmann::json* FindPiece(std::string_view name) const;
    const nlohmann::json& Pieces() const { return pieces; }
    const nlohmann::json& Styles() const { return styles; }

    // Builds every style and piece once, so a fault in the theme is reported even where no window
    // uses it yet. Needs the components the pieces use registered.
    void Check(std::vector<std::string>& out) const;

    // The theme "@name" colours resolve against while a layout is read on this thread.
    static const Theme* Current();
    class Use {
      public:
        explicit Use(const Theme* theme);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        const Theme* previous;
    };

  private:
    std::string file;
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, Color>> colors;
    nlohmann::json styles = nlohmann::json::object();
    nlohmann::json pieces = nlohmann::json::object();
};

}  // namespace Platform
