#pragma once

// The hourglass over the whole program for the lifetime of the guard; the previous pointer
// comes back however the scope is left. Guards nest.
class Hourglass
{
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};
