#pragma once
// The six kinds whose payload is two points, (x1, y1) and (x2, y2): the line kinds
// Arrow and Line (start and end point) and the rectangle kinds Box, Oval, Mark and
// Blur (two opposite corners, in any order). Text and Step are neither.
#include <concepts>
#include <optional>
#include <type_traits>
#include <variant>

#include "core/annotate/annotate.h"

template <class Payload>
concept LinePayload = std::same_as<Payload, annotation::Arrow> || std::same_as<Payload, annotation::Line>;

template <class Payload>
concept RectanglePayload = std::same_as<Payload, annotation::Box> || std::same_as<Payload, annotation::Oval> ||
    std::same_as<Payload, annotation::Mark> || std::same_as<Payload, annotation::Blur>;

template <class Payload>
concept TwoPointPayload = LinePayload<Payload> || RectanglePayload<Payload>;

// The two points of one payload: TwoPoints<const float> reads them, TwoPoints<float>
// changes them in place.
template <class Float>
struct TwoPoints {
    Float& x1;
    Float& y1;
    Float& x2;
    Float& y2;
};

inline bool is_line_kind(const AnnotationKind& kind) {
    return std::visit([](const auto& payload) { return LinePayload<std::remove_cvref_t<decltype(payload)>>; }, kind);
}

inline bool is_rectangle_kind(const AnnotationKind& kind) {
    return std::visit([](const auto& payload) { return RectanglePayload<std::remove_cvref_t<decltype(payload)>>; },
                      kind);
}

namespace two_points_detail {
template <class Float, class Kind>
std::optional<TwoPoints<Float>> of(Kind& kind) {
    return std::visit(
        [](auto& payload) -> std::optional<TwoPoints<Float>> {
            if constexpr (TwoPointPayload<std::remove_cvref_t<decltype(payload)>>)
                return TwoPoints<Float>{payload.x1, payload.y1, payload.x2, payload.y2};
            else return std::nullopt;
        },
        kind);
}
}  // namespace two_points_detail

// The points of a line or rectangle kind; none for Text and Step.
inline std::optional<TwoPoints<const float>> two_points(const AnnotationKind& kind) {
    return two_points_detail::of<const float>(kind);
}
inline std::optional<TwoPoints<float>> two_points(AnnotationKind& kind) { return two_points_detail::of<float>(kind); }
