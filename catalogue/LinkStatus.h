#pragma once
// The one thing widgets need to know of the device link: whether it is open. The device client
// implements it; widget tests give their own.
class LinkStatus
{
public:
    virtual ~LinkStatus() = default;
    virtual bool isConnected() const = 0;
};
