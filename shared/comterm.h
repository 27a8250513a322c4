// The desktop program's per-channel terminal connection, as the transport sees it.
// The desktop supplies the implementation through a factory; where no factory is set
// (the controller, and tests that want none) transports open no terminal.
#pragma once

#include <memory>
#include <string>

class CTCPTermFE
{
public:
    class CObserver
    {
    public:
        virtual ~CObserver() = default;
        virtual void OnData(char const* p, unsigned long n) = 0;
        virtual void OnConnected() = 0;
        virtual void OnDisconnected() = 0;
        virtual void OnConnectFailed(bool) {}
        virtual void OnError(std::string const&) {}
    };

    virtual ~CTCPTermFE() = default;

    virtual void AddObserver(CObserver* pObserver) = 0;
    virtual void RemoveObserver(CObserver* pObserver) = 0;
    // Asynchronous; the observer hears OnConnected when the connection is up.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // False when the write fails.
    virtual bool Send(char const* p, unsigned long n) = 0;

    using TFactory = std::unique_ptr<CTCPTermFE> (*)(std::string const& sHost,
                                                     unsigned short uiPort);
    static void SetFactory(TFactory pfnFactory) { ms_pfnFactory = pfnFactory; }
    static TFactory GetFactory() { return ms_pfnFactory; }

private:
    static inline TFactory ms_pfnFactory = nullptr;
};
