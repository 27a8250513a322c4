#include "formulaparser.h"
#include "symexpression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
int s_iAlive = 0;

// Counts how many of its kind are alive.
class CCounted : public CSymExpressionImpConst
{
public:
    explicit CCounted(double d) : CSymExpressionImpConst(d) { ++s_iAlive; }
    ~CCounted() override { --s_iAlive; }
};

double Eval(CSymExpression const& e, bool& fError)
{
    fError = false;
    return e.Evaluate(nullptr, &fError);
}

CSymExpression Binary(double a, int iOperation, double b)
{
    return CSymExpression(
        new CSymExpressionImpBinary(CSymExpression(a), iOperation, CSymExpression(b)));
}

CSymExpression Unary(int iOperation, double a)
{
    return CSymExpression(new CSymExpressionImpUnary(iOperation, CSymExpression(a)));
}
} // namespace

TEST(SymExpression, HandlesShareAndReleaseTheirNode)
{
    s_iAlive = 0;
    {
        CSymExpression a(new CCounted(4.0));
        EXPECT_EQ(a.GetImp()->GetRefCount(), 1);
        {
            CSymExpression b(a);
            EXPECT_EQ(b.GetImp(), a.GetImp());
            EXPECT_EQ(a.GetImp()->GetRefCount(), 2);
            CSymExpression c(1.0);
            c = b;
            EXPECT_EQ(a.GetImp()->GetRefCount(), 3);
            CSymExpression& self = c;
            c = self; // assigning a handle to itself changes nothing
            EXPECT_EQ(a.GetImp()->GetRefCount(), 3);
        }
        EXPECT_EQ(a.GetImp()->GetRefCount(), 1);
        EXPECT_EQ(s_iAlive, 1);
        // A node holds its operands: they live as long as it does.
        CSymExpression sum(new CSymExpressionImpBinary(a, CSymExpressionImpBinary::eAdd,
                                                       CSymExpression(new CCounted(1.0))));
        EXPECT_EQ(s_iAlive, 2);
        a = CSymExpression(0.0);
        EXPECT_EQ(s_iAlive, 2);
        bool fError = false;
        EXPECT_DOUBLE_EQ(Eval(sum, fError), 5.0);
    }
    EXPECT_EQ(s_iAlive, 0);
}

TEST(SymExpression, OperationsAndTheirErrors)
{
    using B = CSymExpressionImpBinary;
    using U = CSymExpressionImpUnary;
    struct SCase
    {
        char const* m_pszName;
        CSymExpression m_expr;
        double m_dValue;
        bool m_fError;
    };
    SCase const cases[] = {
        {"3 * 4", Binary(3, B::eMultiply, 4), 12, false},
        {"3 / 4", Binary(3, B::eDivide, 4), 0.75, false},
        {"3 + 4", Binary(3, B::eAdd, 4), 7, false},
        {"3 - 4", Binary(3, B::eSubtract, 4), -1, false},
        {"3 ^ 4", Binary(3, B::ePower, 4), 81, false},
        {"3 / 0", Binary(3, B::eDivide, 0), 0, false},
        {"3 / 2e-52", Binary(3, B::eDivide, 2e-52), 0, false},
        {"3 / 2.0001e-52", Binary(3, B::eDivide, 2.0001e-52), 3 / 2.0001e-52, false},
        {"binary operation 5", Binary(3, 5, 4), 0, true},
        {"binary operation -1", Binary(3, -1, 4), 0, true},
        {"-3", Unary(U::eNegate, 3), -3, false},
        {"ln 3", Unary(U::eLog, 3), std::log(3.0), false},
        {"ln 0", Unary(U::eLog, 0), 0, true},
        {"ln NaN", Unary(U::eLog, std::nan("")), 0, true},
        {"exp 3", Unary(U::eExp, 3), std::exp(3.0), false},
        {"exp 710", Unary(U::eExp, 710), 0, true},
        {"exp -800", Unary(U::eExp, -800), 0, false}, // underflows to 0, which is a value
        {"unary operation 3", Unary(3, 1), 0, true},
        {"1e308 * 10", Binary(1e308, B::eMultiply, 10), 0, true},
        {"1e308 + 1e308", Binary(1e308, B::eAdd, 1e308), 0, true},
        {"-1e308 - 1e308", Binary(-1e308, B::eSubtract, 1e308), 0, true},
        {"1e308 / 1e-10", Binary(1e308, B::eDivide, 1e-10), 0, true},
        {"-1 ^ 0.5", Binary(-1, B::ePower, 0.5), 0, true},
        {"constant infinity", CSymExpression(HUGE_VAL), 0, true},
        {"constant NaN", CSymExpression(std::nan("")), 0, true},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        bool fError = false;
        EXPECT_DOUBLE_EQ(Eval(c.m_expr, fError), c.m_dValue);
        EXPECT_EQ(fError, c.m_fError);
    }
}

TEST(SymExpression, ASetFlagMakesEveryOperationZero)
{
    bool fError = true;
    EXPECT_DOUBLE_EQ(Binary(3, CSymExpressionImpBinary::eAdd, 4).Evaluate(nullptr, &fError), 0.0);
    EXPECT_DOUBLE_EQ(Unary(CSymExpressionImpUnary::eNegate, 4).Evaluate(nullptr, &fError), 0.0);
    EXPECT_TRUE(fError);
    // Without a flag of the caller's, the call keeps one of its own.
    EXPECT_DOUBLE_EQ(Binary(3, CSymExpressionImpBinary::eAdd, 4).Evaluate(nullptr, nullptr), 7.0);
    EXPECT_DOUBLE_EQ(Unary(CSymExpressionImpUnary::eLog, 0).Evaluate(nullptr, nullptr), 0.0);
}

TEST(SymExpression, TheBaseContext)
{
    CSymExpressionContext const context;
    bool fError = false;
    EXPECT_TRUE(context.IsConstant(L"pi"));
    EXPECT_FALSE(context.IsConstant(L"PI"));
    EXPECT_FALSE(context.IsConstant(L"e"));
    EXPECT_DOUBLE_EQ(Eval(context.GetConstant(L"pi"), fError), 3.141592653589793);
    EXPECT_DOUBLE_EQ(Eval(context.GetConstant(L"e"), fError), 0.0);
    EXPECT_TRUE(context.IsFunction(L"exp"));
    EXPECT_TRUE(context.IsFunction(L"log"));
    EXPECT_FALSE(context.IsFunction(L"ln"));
    EXPECT_FALSE(context.IsFunction(L"Log"));
    CSymExpression const two(2.0);
    EXPECT_DOUBLE_EQ(Eval(context.MakeFunction(L"exp", two), fError), std::exp(2.0));
    EXPECT_DOUBLE_EQ(Eval(context.MakeFunction(L"log", two), fError), std::log(2.0));
    EXPECT_DOUBLE_EQ(Eval(context.MakeFunction(L"sqrt", two), fError), 0.0);
    EXPECT_FALSE(fError);
}

namespace
{
// What the nodes below read and write: their values and, in order, each recorded node's
// id with the state of the error flag when it was evaluated.
struct SRecord : CSymEvalContext
{
    double m_adValues[3] = {1.5, -2.25, 3e-300};
    std::string m_sLog;
};

class CSlot : public CSymExpressionImp
{
public:
    explicit CSlot(int i) : m_i(i) {}
    double Evaluate(CSymEvalContext const* pContext, bool*) const override
    {
        return static_cast<SRecord const*>(pContext)->m_adValues[m_i];
    }

private:
    int m_i;
};

// Notes its evaluation; "n" gives NaN, "f" sets the flag and gives 1, others give 2.
class CNoted : public CSymExpressionImp
{
public:
    explicit CNoted(char c) : m_c(c) {}
    double Evaluate(CSymEvalContext const* pContext, bool* pfError) const override
    {
        auto& log = const_cast<SRecord*>(static_cast<SRecord const*>(pContext))->m_sLog;
        log += m_c;
        log += *pfError ? '!' : '.';
        if (m_c == 'n')
            return std::nan("");
        if (m_c == 'f')
        {
            *pfError = true;
            return 1.0;
        }
        return 2.0;
    }

private:
    char m_c;
};

// Derived from a kind the handle knows: its own Evaluate still decides.
class COwnSum : public CSymExpressionImpBinary
{
public:
    using CSymExpressionImpBinary::CSymExpressionImpBinary;
    double Evaluate(CSymEvalContext const*, bool*) const override { return 42.0; }
};

class CRecordContext : public CSymExpressionContext
{
public:
    bool IsConstant(CStr const& sName) const override
    {
        return Slot(sName) >= 0 || sName.GetLength() == 1 ||
               CSymExpressionContext::IsConstant(sName);
    }
    CSymExpression GetConstant(CStr const& sName) const override
    {
        if (Slot(sName) >= 0)
            return CSymExpression(new CSlot(Slot(sName)));
        if (sName.GetLength() == 1)
            return CSymExpression(new CNoted(static_cast<char>(sName.GetAt(0))));
        return CSymExpressionContext::GetConstant(sName);
    }

private:
    static int Slot(CStr const& sName)
    {
        return sName.Text() == L"x" ? 0 : sName.Text() == L"y" ? 1 : sName.Text() == L"z" ? 2 : -1;
    }
};

struct SOutcome
{
    std::uint64_t m_uBits;
    bool m_fError;
    std::string m_sLog;
};

// The walk of the nodes themselves, as a handle gave it before it had a program.
SOutcome Walk(CSymExpression const& e, bool fPreset)
{
    SRecord record;
    bool fError = fPreset;
    double d = e.GetImp()->Evaluate(&record, &fError);
    if (!std::isfinite(d))
    {
        fError = true;
        d = 0.0;
    }
    return {std::bit_cast<std::uint64_t>(d), fError, record.m_sLog};
}

SOutcome Handle(CSymExpression const& e, bool fPreset)
{
    SRecord record;
    bool fError = fPreset;
    double const d = e.Evaluate(&record, &fError);
    return {std::bit_cast<std::uint64_t>(d), fError, record.m_sLog};
}

// A chain of n operations, each with a leaf on the left and the rest of the chain on the
// right: every level waits on the next, so the program needs n + 1 values at once.
CSymExpression RightChain(int n, int iOperation)
{
    CSymExpression e(new CSlot(0));
    for (int i = 0; i < n; ++i)
        e = CSymExpression(
            new CSymExpressionImpBinary(CSymExpression(new CSlot(i % 3)), iOperation, e));
    return e;
}
} // namespace

// A handle evaluates through a program made on its first evaluation; the nodes' own walk
// stays as it was. Both must give the same bits, the same flag and the same calls in the
// same order, over every kind of step: leaves of each kind on either side, each operation,
// errors raised by a leaf, a NaN, a derived node, and a flag already set.
TEST(SymExpression, TheHandlesProgramGivesWhatTheWalkGives)
{
    std::vector<std::string> formulas = {
        "x*y + z/x - exp(y)",
        "exp(800*x)",
        "y^0.5",
        "2^x^y",
        "x/0",
        "x/(z*z)",
        "z/1e-300",
        "x - (y - (z - (x - y)))",
        "((x))",
        "pi*x",
        "1e308*10 + x",
        "a*f - b",
        "f + a",
        "n + a",
        "a + n",
        "exp(n)",
        "-n",
        "log(f)",
        "a/f",
        "f*f*f",
        "x + f*a + b",
        "(a + b)*(f - a)/(b + x)",
        "-(-(-(a)))",
        "a^(b^(f^a))",
        "x - y*z + x/y - z^x + exp(y) - log(x) + -x",
        "2",
        "x",
    };
    // Every operation with each form of its operands: leaves of each kind, an operation on
    // the left, on the right, on both sides.
    for (char const* pszOperation : {"+", "-", "*", "/", "^"})
        for (char const* pszShape : {"x # y", "2 # x", "x # 3", "2 # 3", "(x*y) # z", "(x*y) # 2",
                                     "(x*y) # n", "(x*y) # f", "x # (y*z)", "(x+y) # (y*z)",
                                     "a # b", "f # a", "a # f", "(a*b) # f", "(f*a) # b"})
        {
            std::string s = pszShape;
            s.replace(s.find('#'), 1, pszOperation);
            formulas.push_back(s);
        }
    for (char const* pszFunction : {"-", "log", "exp"})
        for (char const* pszOperand : {"(x)", "(y)", "(2)", "(0)", "(x*y)", "(n)", "(f)", "(a)"})
            formulas.push_back(std::string(pszFunction) + pszOperand);
    CRecordContext const context;
    for (std::string const& sFormula : formulas)
    {
        SCOPED_TRACE(sFormula);
        bool fParseError = false;
        CStr sError;
        CSymExpression const e = ParseFormula(sFormula.c_str(), context, fParseError, sError);
        ASSERT_FALSE(fParseError);
        for (bool fPreset : {false, true})
        {
            SCOPED_TRACE(fPreset ? "flag set before" : "flag clear before");
            SOutcome const walk = Walk(e, fPreset);
            for (int iTime = 0; iTime < 2; ++iTime) // the first makes the program
            {
                SOutcome const handle = Handle(e, fPreset);
                EXPECT_EQ(handle.m_uBits, walk.m_uBits);
                EXPECT_EQ(handle.m_fError, walk.m_fError);
                EXPECT_EQ(handle.m_sLog, walk.m_sLog);
            }
        }
    }
}

TEST(SymExpression, TreesBeyondTheProgramAndNodesOfTheirOwn)
{
    using B = CSymExpressionImpBinary;
    struct SCase
    {
        char const* m_pszName;
        CSymExpression m_expr;
    };
    CSymExpression longSum(new CSlot(0));
    for (int i = 0; i < 5000; ++i)
        longSum = CSymExpression(new B(longSum, B::eAdd, CSymExpression(new CSlot(i % 3))));
    CSymExpression sum400(new CSlot(0));
    for (int i = 0; i < 399; ++i)
        sum400 = CSymExpression(new B(sum400, B::eAdd, CSymExpression(new CSlot(i % 3))));
    CSymExpression const shared = RightChain(5, B::eSubtract);
    SCase const cases[] = {
        {"31 levels", RightChain(31, B::eSubtract)},
        {"32 levels", RightChain(32, B::eSubtract)},
        {"40 levels", RightChain(40, B::eMultiply)},
        {"a sum of 5001 leaves", longSum},
        {"a sum of 400 leaves", sum400},
        {"a derived node at the top", CSymExpression(new COwnSum(shared, B::eAdd, shared))},
        {"a derived node inside",
         CSymExpression(
             new B(CSymExpression(new COwnSum(shared, B::eAdd, shared)), B::eDivide, shared))},
        {"a derived constant", CSymExpression(new B(CSymExpression(new CCounted(HUGE_VAL)), B::eAdd,
                                                    CSymExpression(1.0)))},
        {"a shared subtree", CSymExpression(new B(shared, B::eMultiply, shared))},
        {"unknown operations",
         CSymExpression(new B(CSymExpression(new CSymExpressionImpUnary(7, shared)), 9, shared))},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        for (bool fPreset : {false, true})
        {
            SOutcome const walk = Walk(c.m_expr, fPreset);
            SOutcome const handle = Handle(c.m_expr, fPreset);
            EXPECT_EQ(handle.m_uBits, walk.m_uBits);
            EXPECT_EQ(handle.m_fError, walk.m_fError);
        }
    }
    // The subtree's own handle has a program of its own, beside the trees that hold it.
    bool fError = false;
    SRecord record;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(shared.Evaluate(&record, &fError)),
              Walk(shared, false).m_uBits);
}
