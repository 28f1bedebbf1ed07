// A module that holds nothing but resources: the cursor tests load it by name.
extern "C" __attribute__((visibility("default"))) int XeUserCursorModAnswer() {
    return 8800;
}
