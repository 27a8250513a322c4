// Up to six simulated modules on one serial line, in chain order: the controller's bytes
// reach module 0, which passes on down what is not its own, and so on; every answer goes
// back up unchanged to the controller. Module 0's resets come from the interconnect board
// (ResetFirst); module k + 1's from module k ("EXE", "RST").
//
// A pure object: bytes and the simulated time go in, answer bytes come out. The server
// (simserver.h) puts it on a file descriptor.
#pragma once

#include "simmodule.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CSimChain
{
public:
    static constexpr int kMaxModules = 6;

    // 0 to 6 modules; others are clamped.
    explicit CSimChain(int iModules);

    int Count() const { return static_cast<int>(m_apModules.size()); }
    CSimModule& Module(int i) { return *m_apModules.at(static_cast<std::size_t>(i)); }
    CSimModule const& Module(int i) const { return *m_apModules.at(static_cast<std::size_t>(i)); }

    // Bytes the controller sent; returns what the modules answer to them, in order.
    std::string Feed(std::string_view bytes, std::uint64_t ullNow);

    void Tick(std::uint64_t ullNow);
    std::optional<std::uint64_t> NextEvent() const;
    bool NeedsTicks() const;

    // The interconnect board's reset of module 0.
    void ResetFirst(bool fBootLoader);

private:
    void Deliver(std::size_t k, std::string_view bytes, std::uint64_t ullNow, std::string& sUp);

    std::vector<std::unique_ptr<CSimModule>> m_apModules;
};
