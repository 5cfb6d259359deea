// The system printer: a printer of the print system (a CUPS destination) with the options a job
// is sent with, mapped to and from the engine's print settings and kept as the settings value.
// Each job draws its pages on a PDF surface and sends the document to the destination, or writes
// it to the output file when one is set.
#pragma once

#include <cstdint>

#include "display/printer.h"

struct ZVPlatformPrinter;
struct ZVPlatformPrintChoice;

// The settings value's entries: the name in native text, and the job options, our own record
// of pairs {u16 big-endian length, name; u16 big-endian length, value} after a u32 big-endian
// count.
constexpr uint32_t kZVSystemPrinterNameTag = 0x4E4D4541;    // "NMEA"
constexpr uint32_t kZVSystemPrinterOptionsTag = 0x5A564350; // "ZVCP"
// More options, or longer names or values, than any destination lists: a value beyond them is
// refused whole.
constexpr uint32_t kZVSystemPrinterMaximumOptions = 64;
constexpr uint32_t kZVSystemPrinterMaximumOptionName = 64;
constexpr uint32_t kZVSystemPrinterMaximumOptionValue = 256;

struct ZVSystemPrinterOption
{
    char *name;
    char *value;
};

class ZVSystemPrinter : public ZVPrinter
{
public:
    ZVSystemPrinter() = default;
    ~ZVSystemPrinter() override;
    ZVSystemPrinter(const ZVSystemPrinter &) = delete;
    ZVSystemPrinter &operator=(const ZVSystemPrinter &) = delete;

    void Initialize() override;
    void Finalize() override;
    bool SetName(const char *name) override;
    bool SetSettings(const void *bytes, uint32_t size) override;
    const char *GetName() override;
    // The value is borrowed from the printer until the next call or Finalize; none when there is
    // no printer.
    void GetSettings(void *&r_bytes, uint32_t &r_size) override;
    void Sync() override;
    // The print and page-setup dialogs over the platform window (or none): 0 accepted, 1
    // cancelled (an applied print dialog keeps its choices), 2 failed or no printer.
    int32_t ChoosePrinter(void *owner) override;
    int32_t ChoosePaper(void *owner) override;
    ZVPrinterDeviceResult CreateDevice(const char *title, ZVPrinterDevice *&r_device) override;
    ZVPrinterDeviceResult DestroyDevice(ZVPrinterDevice *device) override;

    // The job options as they stand (after Sync), borrowed.
    uint32_t GetOptionCount() const { return m_option_count; }
    const ZVSystemPrinterOption &GetOption(uint32_t index) const { return m_options[index]; }
    const char *GetOptionValue(const char *name) const;

private:
    bool Apply(ZVPlatformPrinter *printer, const ZVSystemPrinterOption *options, uint32_t count);
    void ReadFeatures();
    void FillChoice(ZVPlatformPrintChoice &r_choice);
    void ApplyPage(const ZVPlatformPrintChoice &choice);
    void SetPrintable(double width, double height, double left, double top, double right, double bottom);

    bool m_valid = false;
    char *m_name = nullptr;
    ZVPlatformPrinter *m_printer = nullptr;
    ZVSystemPrinterOption *m_options = nullptr;
    uint32_t m_option_count = 0;
    uint8_t *m_settings = nullptr; // the value GetSettings answered last
};

// Parses the options entry of a settings value, every length checked against what remains and
// against the limits above; false on any fault (nothing is kept then). The options come back as
// one block (ZVMemoryAllocate) whose texts follow the array.
bool ZVSystemPrinterParseOptions(const uint8_t *bytes, uint32_t length, ZVSystemPrinterOption *&r_options,
                                 uint32_t &r_count);
bool ZVSystemPrinterSerializeOptions(const ZVSystemPrinterOption *options, uint32_t count, uint8_t *&r_bytes,
                                     uint32_t &r_length);
