// CAudioCh: the empty base of the coded channels, through which CEncoder deletes them.
#pragma once

class CAudioCh {
public:
    CAudioCh() = default;
    CAudioCh(const CAudioCh&) = delete;
    CAudioCh& operator=(const CAudioCh&) = delete;
    virtual ~CAudioCh() = default;
};
