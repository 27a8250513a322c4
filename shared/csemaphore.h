// CSemaphore: one System V semaphore (value 1), created before the controller's processes
// fork so that all of them share it. Only the process that created it removes it, so that a
// child leaving early cannot take it from the others. (The file is named apart from the
// system's <semaphore.h>, which the C++ library includes.)
#pragma once

class CSemaphore
{
public:
    CSemaphore();
    ~CSemaphore();
    CSemaphore(CSemaphore const&) = delete;
    CSemaphore& operator=(CSemaphore const&) = delete;

    void Obtain();
    void Release();
    bool IsValid() const { return m_iId >= 0; }
    int GetId() const { return m_iId; }

private:
    int m_iId = -1;
    int m_iCreator = 0;
};
