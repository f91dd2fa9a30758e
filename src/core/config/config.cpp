#include "core/config/config.h"

#include <array>

#include <nlohmann/json.hpp>

#include "core/base/utf.h"
#include "core/output/output.h"

namespace {

constexpr std::array<std::string_view, 7> field_names = {"save_dir",   "last_style",   "export_scale", "onboarded",
                                                         "record_gif", "record_audio", "video_dir"};
enum Field : std::size_t { SaveDir, LastStyle, ExportScale, Onboarded, RecordGif, RecordAudio, VideoDir };

// Builds the record from the parser's events. The top value must be an object or
// an array; inside it, depth 1 holds the fields and anything deeper belongs to an
// ignored value. Returning false stops the parse: the file cannot be used.
class ConfigReader {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    Config config;

    // A value that is neither a known field nor inside one is parsed and dropped.
    bool null() {
        return scalar([&](Field f) { return set_path(f, std::nullopt); });
    }
    bool boolean(bool v) {
        return scalar([&](Field f) {
            if (f == Onboarded) config.onboarded = v;
            else if (f == RecordGif) config.record_gif = v;
            else return false;
            return true;
        });
    }
    // The lexer reports every number with a minus sign (also "-0") here.
    bool number_integer(number_integer_t) {
        return scalar([](Field) { return false; });
    }
    bool number_unsigned(number_unsigned_t v) {
        return scalar([&](Field f) {
            if (f == LastStyle) config.last_style = v;
            else if (f == ExportScale && v <= 0xFFFFFFFFu) config.export_scale = std::uint32_t(v);
            else return false;
            return true;
        });
    }
    // A fraction, an exponent, or an integer beyond 64 bits.
    bool number_float(number_float_t, const string_t&) {
        return scalar([](Field) { return false; });
    }
    bool string(string_t& v) {
        return scalar([&](Field f) {
            if (f == RecordAudio) {
                config.record_audio = v;
                return true;
            }
            auto path = utf8_to_utf16_strict(v);
            return path.has_value() && set_path(f, std::move(*path));
        });
    }
    bool binary(binary_t&) { return false; }

    bool start_object(std::size_t) { return open(Mode::Object); }
    bool start_array(std::size_t) { return open(Mode::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& k) {
        if (depth_ != 1) return true;
        current_ = std::nullopt;
        for (std::size_t i = 0; i < field_names.size(); ++i) {
            if (field_names[i] != k) continue;
            if (seen_[i]) return false;  // a known key a second time
            seen_[i] = true;
            current_ = Field(i);
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    enum class Mode { Object, Array };

    // The field a value at depth 1 fills, or none for an ignored value.
    std::optional<Field> field_for_value() {
        if (mode_ == Mode::Object) return current_;
        const std::size_t index = array_index_++;
        return Field(index);
    }

    template <class Set>
    bool scalar(const Set& set) {
        if (depth_ == 0) return false;  // the top value must be an object or an array
        if (depth_ > 1) return true;
        if (mode_ == Mode::Array && array_index_ >= field_names.size()) return false;
        const std::optional<Field> field = field_for_value();
        return !field || set(*field);
    }

    bool open(Mode mode) {
        if (depth_ == 0) {
            mode_ = mode;
        } else if (depth_ == 1) {
            if (mode_ == Mode::Array && array_index_ >= field_names.size()) return false;
            if (field_for_value()) return false;  // no field holds an object or array
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    bool set_path(Field f, std::optional<std::u16string> path) {
        if (f == SaveDir) config.save_dir = std::move(path);
        else if (f == VideoDir) config.video_dir = std::move(path);
        else return false;
        return true;
    }

    std::size_t depth_ = 0;
    Mode mode_ = Mode::Object;
    std::optional<Field> current_;
    std::array<bool, 7> seen_{};
    std::size_t array_index_ = 0;
};

bool has_byte_order_mark(std::string_view bytes) { return bytes.starts_with("\xEF\xBB\xBF"); }

}  // namespace

std::optional<Config> parse_config(std::string_view bytes) {
    // The library would skip a byte-order mark; the file must not begin with one.
    if (has_byte_order_mark(bytes)) return std::nullopt;
    if (!utf8_to_utf16_strict(bytes)) return std::nullopt;
    ConfigReader reader;
    try {
        // Strict: only whitespace may follow the value.
        if (!nlohmann::json::sax_parse(bytes, &reader, nlohmann::json::input_format_t::json, true)) return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return std::move(reader.config);
}

std::optional<std::string> format_config(const Config& config) {
    // The library would throw on text that is not valid Unicode: check paths first.
    auto path_value = [](const std::optional<std::u16string>& path) -> std::optional<nlohmann::ordered_json> {
        if (!path) return nlohmann::ordered_json(nullptr);
        auto text = utf16_to_utf8_strict(*path);
        if (!text) return std::nullopt;
        return nlohmann::ordered_json(std::move(*text));
    };
    auto save_dir = path_value(config.save_dir);
    auto video_dir = path_value(config.video_dir);
    if (!save_dir || !video_dir) return std::nullopt;
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["save_dir"] = std::move(*save_dir);
    json["last_style"] = config.last_style;
    json["export_scale"] = config.export_scale;
    json["onboarded"] = config.onboarded;
    json["record_gif"] = config.record_gif;
    json["record_audio"] = config.record_audio;
    json["video_dir"] = std::move(*video_dir);
    // record_audio read from a file is valid UTF-8; text set in memory that is not
    // is written with U+FFFD rather than failing.
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::u16string folder_with_default(const std::optional<std::u16string>& configured,
                                   const std::optional<std::u16string>& known_folder) {
    if (configured) return *configured;
    return join_path(known_folder ? std::u16string_view(*known_folder) : std::u16string_view(u"."), u"Zandroval");
}
