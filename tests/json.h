// A small JSON reader, enough for the layout tables the content tests check
// the compiled texts against.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/term/utf8.h"
#include "test_util.h"

struct Json {
    enum Kind { null, boolean, number, string, array, object } kind = null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Json> items;        // an array's elements, or an object's values
    std::vector<std::string> keys;  // an object's names, in step with `items`

    const Json* find(const std::string& key) const {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return &items[i];
        return nullptr;
    }
    bool has(const std::string& key) const { return find(key) != nullptr; }
    // A missing member or element reads as null (a test comparing it with
    // what it needs then fails on its own).
    const Json& operator[](const std::string& key) const {
        const Json* j = find(key);
        return j ? *j : missing();
    }
    const Json& operator[](size_t i) const { return i < items.size() ? items[i] : missing(); }
    // An object's members as (name, value) pairs.
    std::vector<std::pair<std::string, Json>> members() const {
        std::vector<std::pair<std::string, Json>> m;
        for (size_t i = 0; i < keys.size(); ++i) m.emplace_back(keys[i], items[i]);
        return m;
    }
    size_t size() const { return items.size(); }
    bool is_null() const { return kind == null; }
    int as_int() const { return static_cast<int>(n); }
    std::vector<int> ints() const {
        std::vector<int> v;
        for (const Json& j : items) v.push_back(j.as_int());
        return v;
    }

private:
    static const Json& missing() {
        static const Json none;
        return none;
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : t_(text) {}

    // The document; on a fault, null and error() says where.
    Json document() {
        Json v = value();
        space();
        if (p_ != t_.size()) fail("text after the document");
        return error_.empty() ? v : Json{};
    }
    const std::string& error() const { return error_; }
    bool failed() const { return !error_.empty(); }

private:
    void fail(const std::string& what) {
        if (error_.empty()) error_ = what + " at byte " + std::to_string(p_);
        p_ = t_.size();
    }
    void space() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '\t')) ++p_;
    }
    bool take(char c) {
        space();
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    std::string string_body() {
        std::string out;
        while (p_ < t_.size() && t_[p_] != '"') {
            char c = t_[p_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (p_ >= t_.size()) break;
            c = t_[p_++];
            switch (c) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u':
                    if (p_ + 4 > t_.size()) {
                        fail("a short \\u escape");
                        return out;
                    }
                    utf8_append(out, char32_t(std::strtoul(t_.substr(p_, 4).c_str(), nullptr, 16)));
                    p_ += 4;
                    break;
                default: out += c; break;
            }
        }
        if (p_ >= t_.size()) {
            fail("an unended string");
            return out;
        }
        ++p_;
        return out;
    }
    Json value() {
        Json v;
        space();
        if (p_ >= t_.size()) {
            fail("a value missing");
            return v;
        }
        const char c = t_[p_];
        if (c == '{') {
            ++p_;
            v.kind = Json::object;
            if (take('}')) return v;
            do {
                if (!take('"')) {
                    fail("a member name missing");
                    return v;
                }
                v.keys.push_back(string_body());
                if (!take(':')) {
                    fail("a ':' missing");
                    return v;
                }
                v.items.push_back(value());
            } while (take(','));
            if (!take('}')) fail("a '}' missing");
        } else if (c == '[') {
            ++p_;
            v.kind = Json::array;
            if (take(']')) return v;
            do v.items.push_back(value());
            while (take(','));
            if (!take(']')) fail("a ']' missing");
        } else if (c == '"') {
            ++p_;
            v.kind = Json::string;
            v.s = string_body();
        } else if (t_.compare(p_, 4, "true") == 0 || t_.compare(p_, 5, "false") == 0) {
            v.kind = Json::boolean;
            v.b = t_[p_] == 't';
            p_ += v.b ? 4 : 5;
        } else if (t_.compare(p_, 4, "null") == 0) {
            p_ += 4;
        } else {
            char* end = nullptr;
            v.n = std::strtod(t_.c_str() + p_, &end);
            if (end == t_.c_str() + p_) {
                fail("a value missing");
                return v;
            }
            v.kind = Json::number;
            p_ = size_t(end - t_.c_str());
        }
        return v;
    }

    std::string t_;
    size_t p_ = 0;
    std::string error_;
};

// A JSON file of the source tree; null with `error` set when it cannot be read.
inline Json read_json_file(const std::string& path, std::string& error) {
    const std::vector<uint8_t> bytes = read_bytes(path);
    if (bytes.empty()) {
        error = "cannot read " + path;
        return {};
    }
    JsonReader reader(std::string(bytes.begin(), bytes.end()));
    Json doc = reader.document();
    if (!reader.error().empty()) error = path + ": " + reader.error();
    return doc;
}
