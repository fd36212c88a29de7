// A shared library that loads but lacks TransparentForm.
extern "C" int SomethingElse() {
    return 1;
}
