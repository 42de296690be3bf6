/*
 * Turns resource script text into a tree of menu entries, and entry text into GTK labels. The
 * Lexer cuts the script into tokens and counts lines; the Parser holds one token at a time, skips
 * statements that are not menus and goes down into a menu's blocks by recursion. On success the
 * parse steps leave token_ on the first token after what they read, and the next step relies on
 * that. The first failure writes its message through the shared error pointer, and false passes up
 * to ParseMenuScript, which fills the caller's list only on success.
 */
#include "resources/menu_script.h"

#include <cctype>
#include <cstdint>
#include <optional>

namespace {

// Open and Close stand for the braces as well as for BEGIN and END, so the parser takes either
// spelling.
enum class TokenKind { Word, Number, String, Comma, Open, Close, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // a word as written, a string's decoded contents
    std::uint64_t number = 0;
    // The line the token starts on. The parser compares these to find where a statement ends, as
    // line breaks are not tokens.
    int line = 0;
};

// Decodes each sequence to its code point, so that wrong values are refused as well as wrong
// bytes. E2 82 AC starts with 0x02, becomes 0x82 and then 0x20AC, which passes.
bool ValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            // A continuation byte (80 to BF) or F8 to FF cannot start a character.
            return false;
        }
        // The last byte of the sequence is at i + extra and must lie inside the text; this keeps
        // the loop below from reading past the end.
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs 1, 2 or 3 extra bytes. A lower one is an overlong form: C0
        // 80 decodes to 0, below 0x80, and is refused. Surrogates and codes above 0x10FFFF are
        // refused too.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

class Lexer {
  public:
    // Both arguments are kept as views, so the script and the source name must outlive the lexer.
    Lexer(std::string_view script, std::string_view source) : text_(script), source_(source) {}

    // The next token, or nullopt with `error` set.
    std::optional<Token> Next(std::string* error) {
        SkipSpaceAndComments();
        Token token;
        token.line = line_;
        // At the end of the text the token keeps its default kind, End, and further calls give End
        // again.
        if (pos_ >= text_.size()) return token;
        const char c = text_[pos_];
        if (c == ',') {
            ++pos_;
            token.kind = TokenKind::Comma;
        } else if (c == '{' || c == '}') {
            ++pos_;
            token.kind = c == '{' ? TokenKind::Open : TokenKind::Close;
        } else if (c == '"' || (c == 'L' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"')) {
            // The L of a wide string is dropped. This case has to come before the one for words,
            // which would take the L as a word of its own.
            if (c == 'L') ++pos_;
            if (!ReadString(&token, error)) return std::nullopt;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!ReadNumber(&token, error)) return std::nullopt;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
                ++pos_;
            }
            token.text = std::string(text_.substr(start, pos_ - start));
            // Only the upper-case spellings open and close a block; "begin" stays a plain word.
            token.kind = token.text == "BEGIN" ? TokenKind::Open
                         : token.text == "END" ? TokenKind::Close
                                               : TokenKind::Word;
        } else {
            *error = Where(line_) + "unexpected character '" + std::string(1, c) + "'";
            return std::nullopt;
        }
        return token;
    }

    std::string Where(int line) const {
        return std::string(source_) + ":" + std::to_string(line) + ": ";
    }

  private:
    void SkipSpaceAndComments() {
        // A '#' starts a preprocessor line only when nothing but blanks stands before it on its
        // line. Scanning resumes right after the last token, so the character before pos_ tells
        // whether a line has just begun.
        bool line_start = pos_ == 0 || text_[pos_ - 1] == '\n';
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                line_start = true;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (line_start && c == '#') {
                // Preprocessor lines (#pragma code_page, #include) mean nothing to a menu.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else if (text_.substr(pos_, 2) == "/*") {
                pos_ += 2;
                while (pos_ < text_.size() && text_.substr(pos_, 2) != "*/") {
                    // Line breaks inside a comment still count, or later messages and the parser's
                    // same-line tests would go by wrong lines.
                    if (text_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                // A comment that is never closed runs to the end of the text, and the next token
                // is then End.
                pos_ = pos_ < text_.size() ? pos_ + 2 : pos_;
                line_start = false;
            } else {
                return;
            }
        }
    }

    // Decodes a string into token->text, from the opening quote to just past the closing one. A
    // string cannot run over a line break, so line_ needs no change here.
    bool ReadString(Token* token, std::string* error) {
        ++pos_;  // opening quote
        token->kind = TokenKind::String;
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                *error = Where(token->line) + "string not closed";
                return false;
            }
            const char c = text_[pos_++];
            if (c == '"') {
                // A doubled quote stands for one quote inside the string: "a""b" gives a"b.
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    token->text += '"';
                    ++pos_;
                    continue;
                }
                break;
            }
            if (c == '\\') {
                // A backslash as the very last character yields '\0' here, which is refused below
                // like an unknown escape.
                const char escaped = pos_ < text_.size() ? text_[pos_++] : '\0';
                if (escaped == '\\')
                    token->text += '\\';
                else if (escaped == 't')
                    token->text += '\t';
                else if (escaped == 'n')
                    token->text += '\n';
                else {
                    *error = Where(token->line) + "unsupported escape in string";
                    return false;
                }
                continue;
            }
            token->text += c;
        }
        // Checked on the decoded contents, and for strings alone: bytes in comments are skipped
        // without a check.
        if (!ValidUtf8(token->text)) {
            *error = Where(token->line) + "string is not valid UTF-8";
            return false;
        }
        return true;
    }

    // Reads a decimal or 0x number of at most 32 bits, with an optional L suffix: 0x68 gives 6 *
    // 16 + 8 = 104. A leading zero alone does not change the base, so 010 is ten.
    bool ReadNumber(Token* token, std::string* error) {
        token->kind = TokenKind::Number;
        int base = 10;
        if (text_.substr(pos_, 2) == "0x" || text_.substr(pos_, 2) == "0X") {
            base = 16;
            pos_ += 2;
        }
        const std::size_t start = pos_;
        std::uint64_t value = 0;
        while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
            const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_])));
            const int digit = d <= '9' ? d - '0' : d - 'a' + 10;
            // The scan accepts hex digits in both bases, so a decimal number stops here at a
            // letter. In 12ab it stops at 'a', and the check after the loop refuses the whole as
            // malformed.
            if (digit >= base) break;
            value = value * base + digit;
            // Tested after each digit: the value before it fits in 32 bits, so the 64-bit product
            // cannot overflow.
            if (value > 0xFFFFFFFFu) {
                *error = Where(line_) + "number out of range";
                return false;
            }
            ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'L' || text_[pos_] == 'l'))
            ++pos_;  // long suffix
        if (pos_ == start ||
            (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))) {
            *error = Where(line_) + "malformed number";
            return false;
        }
        token->number = value;
        return true;
    }

    std::string_view text_;
    std::string_view source_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

class Parser {
  public:
    Parser(std::string_view script, std::string_view source, std::string* error)
        : lexer_(script, source), error_(error) {}

    // Goes through the whole script even after the menu is found, so a second definition or a
    // later error still fails. Because bar may already be filled by then, the caller passes a list
    // of its own.
    bool Parse(unsigned menu_id, std::vector<MenuEntry>* bar) {
        bool found = false;
        if (!Advance()) return false;
        while (token_.kind != TokenKind::End) {
            // LANGUAGE is handled first, because its number on the same line would otherwise be
            // refused below as a missing resource type.
            if (token_.kind == TokenKind::Word && token_.text == "LANGUAGE") {
                if (!SkipLanguage()) return false;
                continue;
            }
            if (token_.kind != TokenKind::Number && token_.kind != TokenKind::Word) {
                return Fail(token_.line, "expected a resource statement");
            }
            // Copied, since Advance replaces token_ while the name and its line are still needed.
            const Token name = token_;
            if (!Advance()) return false;
            if (token_.kind == TokenKind::Open || token_.line != name.line) {
                // A statement without a name, such as STRINGTABLE.
                if (!SkipStatement(token_.line)) return false;
                continue;
            }
            if (token_.kind != TokenKind::Word)
                return Fail(name.line, "expected a resource type after the name");
            // The type is compared as written. A statement such as an icon's is skipped, but its
            // tokens are still read, so a string the lexer refuses fails the parse there too.
            if (token_.text != "MENU") {
                if (!SkipStatement(name.line)) return false;
                continue;
            }
            const int menu_line = token_.line;
            if (!Advance()) return false;
            // Memory options and LANGUAGE may stand between MENU and its block.
            while (token_.kind == TokenKind::Word || token_.kind == TokenKind::Number ||
                   token_.kind == TokenKind::Comma) {
                if (!Advance()) return false;
            }
            // Menus with other names are parsed in full as well, so an unsupported entry in one of
            // them fails the whole script.
            std::vector<MenuEntry> entries;
            if (!ParseBlock(menu_line, &entries)) return false;
            // A menu named by a word never matches, since menu_id is compared with numbers only.
            if (name.kind == TokenKind::Number && name.number == menu_id) {
                if (found)
                    return Fail(name.line, "menu " + std::to_string(menu_id) + " is defined twice");
                found = true;
                *bar = std::move(entries);
            }
        }
        if (!found) return Fail(token_.line, "no menu " + std::to_string(menu_id));
        return true;
    }

  private:
    // Replaces token_ with the next token. On false the lexer has already set the error, so
    // callers return at once without a message of their own.
    bool Advance() {
        auto next = lexer_.Next(error_);
        if (!next) return false;
        token_ = std::move(*next);
        return true;
    }

    bool Fail(int line, const std::string& reason) {
        *error_ = lexer_.Where(line) + reason;
        return false;
    }

    bool SkipLanguage() {
        const int line = token_.line;
        if (!Advance()) return false;
        if (token_.kind != TokenKind::Number) return Fail(line, "LANGUAGE needs two numbers");
        if (!Advance()) return false;
        if (token_.kind != TokenKind::Comma) return Fail(line, "LANGUAGE needs two numbers");
        if (!Advance()) return false;
        if (token_.kind != TokenKind::Number) return Fail(line, "LANGUAGE needs two numbers");
        return Advance();
    }

    // A statement of another resource type: the rest of its line, and its block if one follows.
    bool SkipStatement(int line) {
        while (token_.kind != TokenKind::End && token_.line == line) {
            if (token_.kind == TokenKind::Open) break;
            if (!Advance()) return false;
        }
        if (token_.kind != TokenKind::Open) return true;
        // Counts nested blocks and moves past the closing token before the test. For BEGIN BEGIN
        // END END the depth goes 1, 2, 1, 0, and token_ ends on what follows.
        int depth = 0;
        do {
            if (token_.kind == TokenKind::End) return Fail(line, "block not closed");
            if (token_.kind == TokenKind::Open) ++depth;
            if (token_.kind == TokenKind::Close) --depth;
            if (!Advance()) return false;
        } while (depth > 0);
        return true;
    }

    // Reads a block from its opening token to past its closing one, appending the entries in
    // script order; an empty block is accepted. owner_line is the line of the MENU or POPUP it
    // belongs to, used when the block is absent or not closed.
    bool ParseBlock(int owner_line, std::vector<MenuEntry>* entries) {
        if (token_.kind != TokenKind::Open) return Fail(owner_line, "expected BEGIN");
        if (!Advance()) return false;
        while (token_.kind != TokenKind::Close) {
            if (token_.kind == TokenKind::End) return Fail(owner_line, "BEGIN without END");
            if (token_.kind != TokenKind::Word ||
                (token_.text != "POPUP" && token_.text != "MENUITEM")) {
                return Fail(token_.line, "expected POPUP or MENUITEM");
            }
            const bool popup = token_.text == "POPUP";
            const int line = token_.line;
            if (!Advance()) return false;
            if (token_.kind == TokenKind::Word && token_.text == "SEPARATOR") {
                return Fail(line, "menu separators are not supported");
            }
            if (token_.kind != TokenKind::String)
                return Fail(line, "expected the entry's text in quotes");
            MenuEntry entry;
            entry.text = token_.text;
            entry.popup = popup;
            if (!Advance()) return false;
            if (popup) {
                if (!RefuseOptions(line)) return false;
                // A pop-up's entries come from the same method, one call deeper for each level,
                // and its command stays 0.
                if (!ParseBlock(line, &entry.items)) return false;
            } else {
                if (token_.kind != TokenKind::Comma)
                    return Fail(line, "expected ',' and the item's identifier");
                if (!Advance()) return false;
                // The identifier has to stand on the line of its MENUITEM, so a number further
                // down is not taken for it.
                if (token_.kind != TokenKind::Number || token_.line != line) {
                    return Fail(line, "expected the item's identifier as a number");
                }
                if (token_.number > 0xFFFF) return Fail(line, "item identifier out of range");
                entry.command = static_cast<unsigned>(token_.number);
                if (!Advance()) return false;
                if (!RefuseOptions(line)) return false;
            }
            entries->push_back(std::move(entry));
        }
        return Advance();
    }

    // Check marks, greying and breaks are not shown by our menu, so a script asking for them
    // is refused rather than shown differently.
    bool RefuseOptions(int line) {
        // Only a comma on the entry's own line starts an option. The token after it is read just
        // to name it in the message.
        if (token_.kind == TokenKind::Comma && token_.line == line) {
            if (!Advance()) return false;
            return Fail(line,
                        "menu option " +
                            (token_.kind == TokenKind::Word ? token_.text : std::string("?")) +
                            " is not supported");
        }
        return true;
    }

    Lexer lexer_;
    std::string* error_;
    // The token being looked at, read from the lexer but not yet consumed.
    Token token_;
};

}  // namespace

bool ParseMenuScript(std::string_view script, std::string_view source_name, unsigned menu_id,
                     std::vector<MenuEntry>* bar, std::string* error) {
    // Filled here first, so that bar keeps its old contents when the parse fails.
    std::vector<MenuEntry> entries;
    Parser parser(script, source_name, error);
    if (!parser.Parse(menu_id, &entries)) return false;
    *bar = std::move(entries);
    return true;
}

// Goes from left to right, taking "&&" as a pair before a single '&' is considered: "&Save_as"
// becomes "_Save__as", and "&&&x" becomes "&_x".
std::string MnemonicLabel(std::string_view text) {
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                label += '&';
                ++i;
            } else {
                label += '_';
            }
        } else if (text[i] == '_') {
            label += "__";
        } else {
            label += text[i];
        }
    }
    return label;
}
