// A library of the same directory that is no middleware plug-in (as the
// engine's content plug-ins are): it has no ruda_init.
extern "C" void* ce_init(void)
{
    return nullptr;
}
