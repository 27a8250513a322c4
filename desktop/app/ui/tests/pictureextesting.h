// What the splash picture's tests share: a folder of their own, the waiters that stand in
// for the stop event (one answers at once, one holds the worker until the test lets it go)
// and a listener that can be waited for.
#pragma once

#include "pictureex.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

class CSplashDir
{
public:
    CSplashDir()
    {
        std::string sTemplate =
            (std::filesystem::temp_directory_path() / "vtrsplashXXXXXX").string();
        if (char* psz = ::mkdtemp(sTemplate.data()))
            m_path = psz;
    }
    ~CSplashDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    CSplashDir(CSplashDir const&) = delete;
    CSplashDir& operator=(CSplashDir const&) = delete;

    std::filesystem::path const& Path() const { return m_path; }
    CStr Folder() const { return CStr(m_path.wstring() + L"/"); }
    void Write(std::string const& sName, std::string const& sBytes) const
    {
        std::ofstream(m_path / sName, std::ios::binary) << sBytes;
    }
    // The picture and a sound beside it.
    void WriteSplash(std::string const& sGif) const
    {
        Write("splash.gif", sGif);
        Write("splash.wav", "RIFF\x04\x00\x00\x00WAVE");
    }

private:
    std::filesystem::path m_path;
};

// Every wait recorded; when held, a wait lasts until Release or the stop event.
class CTestWaiter : public CPictureEx::IWaiter
{
public:
    explicit CTestWaiter(bool fHold) : m_fHold(fHold) {}

    bool Wait(std::uint64_t uMs) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waits.push_back(uMs);
        m_cv.notify_all();
        if (!m_fHold)
            return m_fSignalled;
        std::size_t const uMine = m_waits.size();
        // Bounded, so that a test that forgets to let go fails instead of hanging.
        m_cv.wait_for(lock, std::chrono::seconds(20),
                      [&] { return m_fSignalled || m_uReleased >= uMine; });
        return m_fSignalled;
    }
    void Signal() override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_fSignalled = true;
        m_cv.notify_all();
    }
    void Reset() override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_fSignalled = false;
    }

    // Until the worker waits for the n-th time; false after the bound.
    bool WaitForWaits(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_waits.size() >= n; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        ++m_uReleased;
        m_cv.notify_all();
    }
    std::vector<std::uint64_t> Waits()
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return m_waits;
    }

private:
    bool const m_fHold;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::uint64_t> m_waits;
    std::size_t m_uReleased = 0;
    bool m_fSignalled = false;
};

class CDoneListener : public CPictureEx::CNotify
{
public:
    void PictureDone() override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        ++m_iCalls;
        m_cv.notify_all();
    }
    // Until told; false after the bound.
    bool WaitDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_iCalls > 0; });
    }
    int Calls()
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        return m_iCalls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_iCalls = 0;
};
