#include "serve/HamlibPtt.h"

#include <hamlib/rig.h>

namespace kt9 {

namespace {

// The message alone: rigerror() appends the library's trace.
std::string Reason(int code)
{
    std::string text = rigerror2(code);
    text = text.substr(0, text.find_first_of("\r\n"));
    return text.empty() ? "error " + std::to_string(code) : text;
}

bool SetConf(RIG* rig, const char* name, const std::string& value)
{
    return rig_set_conf(rig, rig_token_lookup(rig, name), value.c_str()) == RIG_OK;
}

}  // namespace

HamlibPtt::HamlibPtt(s_rig* rig, std::string name) : rig_(rig), name_(std::move(name)) {}

std::unique_ptr<HamlibPtt> HamlibPtt::Open(int model, const std::string& device, int baud, std::string* error)
{
    rig_set_debug(RIG_DEBUG_NONE);
    const std::string name = model == RIG_MODEL_NETRIGCTL
                                 ? "PTT rigctld at " + device
                                 : "PTT rig model " + std::to_string(model) + (device.empty() ? "" : " on " + device);
    RIG* rig = rig_init(static_cast<rig_model_t>(model));
    if (!rig) {
        *error = "PTT: no rig model " + std::to_string(model) + " (rigctl -l lists them)";
        return nullptr;
    }
    // A model without a PTT of its own (the dummy rig) is keyed by command.
    if ((rig->caps->ptt_type == RIG_PTT_NONE && !SetConf(rig, "ptt_type", "RIG")) ||
        (!device.empty() && !SetConf(rig, "rig_pathname", device)) ||
        (baud > 0 && !SetConf(rig, "serial_speed", std::to_string(baud)))) {
        rig_cleanup(rig);
        *error = name + ": the device or baud rate is not accepted";
        return nullptr;
    }
    const int opened = rig_open(rig);
    if (opened != RIG_OK) {
        rig_cleanup(rig);
        *error = name + ": " + Reason(opened);
        return nullptr;
    }
    std::unique_ptr<HamlibPtt> ptt(new HamlibPtt(rig, name));
    if (!ptt->Set(false, error))
        return nullptr;
    return ptt;
}

HamlibPtt::~HamlibPtt()
{
    std::string ignored;
    Set(false, &ignored);
    rig_close(rig_);
    rig_cleanup(rig_);
}

bool HamlibPtt::Set(bool keyed, std::string* error)
{
    const int result = rig_set_ptt(rig_, RIG_VFO_CURR, keyed ? RIG_PTT_ON : RIG_PTT_OFF);
    if (result == RIG_OK)
        return true;
    *error = name_ + ": cannot " + (keyed ? "key" : "release") + " the transmitter: " + Reason(result);
    return false;
}

std::optional<bool> HamlibPtt::RigKeyed()
{
    ptt_t state = RIG_PTT_OFF;
    if (rig_get_ptt(rig_, RIG_VFO_CURR, &state) != RIG_OK)
        return std::nullopt;
    return state != RIG_PTT_OFF;
}

}  // namespace kt9
