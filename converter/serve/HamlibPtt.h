// Push-to-talk through the rig control library: any rig model it knows,
// on a serial device, or a running rig control daemon (its network model
// with HOST:PORT as the device).
#pragma once

#include "serve/Ptt.h"

#include <optional>

struct s_rig;

namespace kt9 {

class HamlibPtt : public Ptt {
public:
    // `device` and `baud` may be empty and 0 for the model's defaults.
    static std::unique_ptr<HamlibPtt> Open(int model, const std::string& device, int baud, std::string* error);
    ~HamlibPtt() override;
    HamlibPtt(const HamlibPtt&) = delete;
    HamlibPtt& operator=(const HamlibPtt&) = delete;

    bool Set(bool keyed, std::string* error) override;
    // What the rig says its PTT is; nothing when it does not answer.
    std::optional<bool> RigKeyed();

private:
    HamlibPtt(s_rig* rig, std::string name);

    s_rig* rig_;
    std::string name_;
};

}  // namespace kt9
