// Makes the page at build time: the menu bar as HTML from the menu resource script, in place
// of @MENU@ in the page's template, and the icon as an SVG of the game's ball and its mask.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "icons/ball_picture.h"
#include "resources/embedded_resources.h"
#include "resources/menu_script.h"
#include "resources/resource_ids.h"

namespace {

std::string Escaped(char c) {
    switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        case '"':
            return "&quot;";
    }
    return std::string(1, c);
}

// The label with its mnemonic underlined ("&&" is a plain '&'); *mnemonic gets its letter.
std::string Label(const std::string& text, std::string* mnemonic) {
    std::string html;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&' || i + 1 == text.size()) {
            html += Escaped(text[i]);
        } else if (text[++i] == '&') {
            html += "&amp;";
        } else {
            *mnemonic = std::string(1, static_cast<char>(std::tolower(text[i])));
            html += "<u>" + Escaped(text[i]) + "</u>";
        }
    }
    return html;
}

std::string MenuHtml(const std::vector<MenuEntry>& bar) {
    std::string html = "<nav id=\"menubar\" role=\"menubar\">\n";
    for (const MenuEntry& popup : bar) {
        std::string key;
        const std::string title = Label(popup.text, &key);
        html +=
            "<div class=\"menu\"><button class=\"title\" role=\"menuitem\" "
            "aria-haspopup=\"true\" data-key=\"" +
            key + "\">" + title + "</button><div class=\"items\" role=\"menu\">\n";
        for (const MenuEntry& item : popup.items) {
            std::string item_key;
            const std::string label = Label(item.text, &item_key);
            html += "<button role=\"menuitem\" data-command=\"" + std::to_string(item.command) +
                    "\" data-key=\"" + item_key + "\">" + label + "</button>\n";
        }
        html += "</div></div>\n";
    }
    return html + "</nav>";
}

// One square a pixel of the ball.
std::string IconSvg(const BallPicture& ball) {
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-1 -1 " << ball.width + 2 << ' '
        << ball.height + 2 << "\" shape-rendering=\"crispEdges\">\n";
    char colour[8];
    for (int y = 0; y < ball.height; ++y) {
        for (int x = 0; x < ball.width; ++x) {
            const std::int64_t rgb = ball.pixels[static_cast<std::size_t>(y) * ball.width + x];
            if (rgb < 0) continue;
            std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(rgb));
            svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"1\" height=\"1\" fill=\""
                << colour << "\"/>\n";
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    if (file) return true;
    std::fprintf(stderr, "make_page: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_page TEMPLATE.html OUTPUT_FOLDER\n");
        return 2;
    }
    std::ifstream template_file(argv[1], std::ios::binary);
    std::stringstream page;
    page << template_file.rdbuf();
    if (!template_file) {
        std::fprintf(stderr, "make_page: cannot read %s\n", argv[1]);
        return 1;
    }
    const EmbeddedResource* script = FindMenuResource(MENU_RESOURCE);
    std::vector<MenuEntry> bar;
    std::string error;
    if (script == nullptr ||
        !ParseMenuScript({reinterpret_cast<const char*>(script->bytes), script->size}, script->file,
                         MENU_RESOURCE, &bar, &error)) {
        std::fprintf(stderr, "make_page: %s\n", script == nullptr ? "no menu" : error.c_str());
        return 1;
    }
    std::string html = page.str();
    const std::size_t slot = html.find("@MENU@");
    if (slot == std::string::npos) {
        std::fprintf(stderr, "make_page: %s has no @MENU@\n", argv[1]);
        return 1;
    }
    html.replace(slot, 6, MenuHtml(bar));
    BallPicture ball;
    if (!LoadBallPicture(&ball, &error)) {
        std::fprintf(stderr, "make_page: %s\n", error.c_str());
        return 1;
    }
    const std::string folder = argv[2];
    return WriteFile(folder + "/index.html", html) &&
                   WriteFile(folder + "/velkor2.svg", IconSvg(ball))
               ? 0
               : 1;
}
