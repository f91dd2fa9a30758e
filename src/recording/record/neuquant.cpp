// Kohonen-style learning in fixed point: each sampled pixel pulls its best-matching
// neuron (chosen with a bias against neurons that win too often) and, within a
// shrinking radius, that neuron's neighbours in the network towards its colour.
#include "recording/record/neuquant.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int net_size = 256;
constexpr int cycles = 100;        // learning rate and radius shrink this many times
constexpr int net_bias_shift = 4;  // colours are held with 4 fraction bits
constexpr int int_bias_shift = 16;
constexpr int int_bias = 1 << int_bias_shift;
constexpr int gamma_shift = 10;
constexpr int beta_shift = 10;
constexpr int beta = int_bias >> beta_shift;
constexpr int beta_gamma = int_bias << (gamma_shift - beta_shift);
constexpr int init_rad = net_size >> 3;
constexpr int radius_bias_shift = 6;
constexpr int radius_bias = 1 << radius_bias_shift;
constexpr int init_radius = init_rad * radius_bias;
constexpr int radius_dec = 30;
constexpr int alpha_bias_shift = 10;
constexpr int init_alpha = 1 << alpha_bias_shift;
constexpr int rad_bias_shift = 8;
constexpr int rad_bias = 1 << rad_bias_shift;
constexpr int alpha_rad_bias_shift = alpha_bias_shift + rad_bias_shift;
constexpr int alpha_rad_bias = 1 << alpha_rad_bias_shift;
// Walk steps that are coprime with nearly every picture size.
constexpr std::size_t primes[] = {499, 491, 487, 503};
constexpr std::size_t min_picture_pixels = 503;

// Neurons are held by channel, so the contest's loops run over plain arrays.
struct Network {
    std::array<std::array<int, net_size>, 3> channel{};  // R, G, B of every neuron
    std::array<int, net_size> bias{};
    std::array<int, net_size> freq{};
    std::array<int, net_size> dist{};
    std::array<int, net_size> bias_dist{};
    std::array<int, init_rad> rad_power{};

    Network() {
        for (int i = 0; i < net_size; ++i) {
            const int v = (i << (net_bias_shift + 8)) / net_size;
            channel[0][i] = channel[1][i] = channel[2][i] = v;
            freq[i] = int_bias / net_size;
        }
    }

    // The neuron to move: the nearest by biased distance. Frequencies decay and the
    // plain nearest neuron's grows, which keeps neurons from going unused.
    int contest(int r, int g, int b) {
        for (int i = 0; i < net_size; ++i) {
            const int d = std::abs(channel[0][i] - r) + std::abs(channel[1][i] - g) + std::abs(channel[2][i] - b);
            dist[i] = d;
            bias_dist[i] = d - (bias[i] >> (int_bias_shift - net_bias_shift));
            const int beta_freq = freq[i] >> beta_shift;
            freq[i] -= beta_freq;
            bias[i] += beta_freq << gamma_shift;
        }
        // The first of the least in each, found by a reduction that vectorises.
        const int best_d = *std::min_element(dist.begin(), dist.end());
        const int best_bias_d = *std::min_element(bias_dist.begin(), bias_dist.end());
        const int best_pos = int(std::find(dist.begin(), dist.end(), best_d) - dist.begin());
        const int best_bias_pos = int(std::find(bias_dist.begin(), bias_dist.end(), best_bias_d) - bias_dist.begin());
        freq[best_pos] += beta;
        bias[best_pos] -= beta_gamma;
        return best_bias_pos;
    }

    void move(int i, int a, int divisor, int r, int g, int b) {
        channel[0][i] -= a * (channel[0][i] - r) / divisor;
        channel[1][i] -= a * (channel[1][i] - g) / divisor;
        channel[2][i] -= a * (channel[2][i] - b) / divisor;
    }

    void alter_single(int alpha, int i, int r, int g, int b) { move(i, alpha, init_alpha, r, g, b); }

    void alter_neighbours(int rad, int i, int r, int g, int b) {
        const int lo = std::max(i - rad, -1);
        const int hi = std::min(i + rad, net_size);
        int j = i + 1, k = i - 1, m = 1;
        while (j < hi || k > lo) {
            const int a = rad_power[m++];
            if (j < hi) move(j++, a, alpha_rad_bias, r, g, b);
            if (k > lo) move(k--, a, alpha_rad_bias, r, g, b);
        }
    }

    void set_rad_power(int alpha, int rad) {
        for (int i = 0; i < rad; ++i) rad_power[i] = alpha * (((rad * rad - i * i) * rad_bias) / (rad * rad));
    }
};

}  // namespace

std::vector<PaletteColor> neuquant_palette(std::span<const std::uint8_t> rgba, std::uint32_t sample_factor) {
    Network net;
    const std::size_t pixels = rgba.size() / 4;
    if (pixels < min_picture_pixels) sample_factor = 1;
    sample_factor = std::clamp<std::uint32_t>(sample_factor, 1, 30);

    if (pixels > 0) {
        const int alpha_dec = 30 + int(sample_factor - 1) / 3;
        const std::size_t samples = pixels / sample_factor;
        std::size_t delta = samples / cycles;
        if (delta == 0) delta = 1;
        int alpha = init_alpha;
        int radius = init_radius;
        int rad = radius >> radius_bias_shift;
        if (rad <= 1) rad = 0;
        net.set_rad_power(alpha, rad);

        std::size_t step = primes[3];
        for (std::size_t prime : primes)
            if (pixels % prime != 0) {
                step = prime;
                break;
            }
        // Without a coprime step (a size that all four divide) the walk visits
        // every pixel in order.
        if (pixels % step == 0) step = 1;

        std::size_t pos = 0;
        for (std::size_t i = 1; i <= samples; ++i) {
            const std::uint8_t* p = rgba.data() + pos * 4;
            const int r = p[0] << net_bias_shift, g = p[1] << net_bias_shift, b = p[2] << net_bias_shift;
            const int j = net.contest(r, g, b);
            net.alter_single(alpha, j, r, g, b);
            if (rad != 0) net.alter_neighbours(rad, j, r, g, b);
            pos = (pos + step) % pixels;
            if (i % delta == 0) {
                alpha -= alpha / alpha_dec;
                radius -= radius / radius_dec;
                rad = radius >> radius_bias_shift;
                if (rad <= 1) rad = 0;
                net.set_rad_power(alpha, rad);
            }
        }
    }

    std::vector<PaletteColor> palette(net_size);
    for (int i = 0; i < net_size; ++i)
        for (int c = 0; c < 3; ++c) {
            const int v = (net.channel[c][i] + (1 << (net_bias_shift - 1))) >> net_bias_shift;
            palette[i][c] = std::uint8_t(std::clamp(v, 0, 255));
        }
    return palette;
}
