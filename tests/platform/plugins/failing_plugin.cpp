// A middleware plug-in whose start fails.
extern "C" int ruda_init(void)
{
    return 3;
}
