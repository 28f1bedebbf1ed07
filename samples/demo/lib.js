// Helpers the demo forms include.
function Mark(strTrail, strStep) {
    return strTrail + strStep + ";";
}
