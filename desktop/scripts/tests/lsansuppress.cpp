// The interpreter is never finalised, and numpy's compiled modules keep objects they made
// while loading that nothing points at: objects the interpreter allocated are let pass.
#if defined(VTR_ADDRESS_SANITIZER)
extern "C" char const* __lsan_default_suppressions()
{
    return "leak:libpython3.11.so\n";
}
#endif
