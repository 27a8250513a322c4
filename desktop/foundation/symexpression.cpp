#include "symexpression.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <vector>

namespace
{
constexpr double s_dPi = 3.141592653589793;
// Divisors this small count as zero; the quotient is then 0, not an error.
constexpr double s_dTinyDivisor = 2e-52;

// A NaN or an infinity must not pass on as a value: a limit compared with it would say
// nothing, or the wrong thing.
double Finite(double d, bool* pfError)
{
    if (std::isfinite(d))
        return d;
    *pfError = true;
    return 0.0;
}

// The operations themselves, shared by the nodes' walk and the program. The operands are
// finite: each came through Finite or is 0.
[[gnu::always_inline]] inline double Unary(int iOperation, double d, bool* pfError)
{
    switch (iOperation)
    {
    case CSymExpressionImpUnary::eNegate:
        return -d;
    case CSymExpressionImpUnary::eLog:
        if (d > 0.0)
            return std::log(d);
        break;
    case CSymExpressionImpUnary::eExp:
        return Finite(std::exp(d), pfError);
    default:
        break;
    }
    *pfError = true;
    return 0.0;
}

[[gnu::always_inline]] inline double Binary(double dLeft, int iOperation, double dRight,
                                            bool* pfError)
{
    switch (iOperation)
    {
    case CSymExpressionImpBinary::eMultiply:
        return Finite(dLeft * dRight, pfError);
    case CSymExpressionImpBinary::eDivide:
        if (std::fabs(dRight) <= s_dTinyDivisor)
            return 0.0;
        return Finite(dLeft / dRight, pfError);
    case CSymExpressionImpBinary::eAdd:
        return Finite(dLeft + dRight, pfError);
    case CSymExpressionImpBinary::eSubtract:
        return Finite(dLeft - dRight, pfError);
    case CSymExpressionImpBinary::ePower:
        return Finite(std::pow(dLeft, dRight), pfError);
    default:
        break;
    }
    *pfError = true;
    return 0.0;
}
} // namespace

// The nodes in the order of the walk, operands first: a value pushed per leaf (a constant,
// or a node of a kind made elsewhere: its own Evaluate, then Finite as a handle does), an
// operation taking its operands and leaving its result. An operation whose operands are
// leaves evaluates them itself, in the same order. One code per operation and form of its
// operands, so that a step is one choice; the top value stays out of the stack.
struct SSymProgram
{
    // Per operation: its operands on the stack, the right one a leaf (for one operand: the
    // operand a leaf), both leaves.
    enum ECode : int
    {
        eLeaf,
        eUnknownUnary,
        eUnknownBinary,
        eNegate,
        eNegateLeaf,
        eLog,
        eLogLeaf,
        eExp,
        eExpLeaf,
        eMultiply,
        eMultiplyLeaf,
        eMultiplyLeaves,
        eDivide,
        eDivideLeaf,
        eDivideLeaves,
        eAdd,
        eAddLeaf,
        eAddLeaves,
        eSubtract,
        eSubtractLeaf,
        eSubtractLeaves,
        ePower,
        ePowerLeaf,
        ePowerLeaves
    };
    struct SLeaf
    {
        CSymExpressionImp const* m_pNode; // null for a constant
        double m_dValue;
    };
    struct SStep
    {
        ECode m_eCode;
        SLeaf m_Left;
        SLeaf m_Right;
    };
    // Deeper programs, rare in formulas a user types, keep to the walk.
    static constexpr int ms_iMaxValues = 32;
    static constexpr int ms_iMaxDepth = 500;

    std::vector<SStep> m_Steps;

    static ECode UnaryCode(int iOperation)
    {
        switch (iOperation)
        {
        case CSymExpressionImpUnary::eNegate:
            return eNegate;
        case CSymExpressionImpUnary::eLog:
            return eLog;
        case CSymExpressionImpUnary::eExp:
            return eExp;
        default:
            return eUnknownUnary;
        }
    }

    static ECode BinaryCode(int iOperation)
    {
        switch (iOperation)
        {
        case CSymExpressionImpBinary::eMultiply:
            return eMultiply;
        case CSymExpressionImpBinary::eDivide:
            return eDivide;
        case CSymExpressionImpBinary::eAdd:
            return eAdd;
        case CSymExpressionImpBinary::eSubtract:
            return eSubtract;
        case CSymExpressionImpBinary::ePower:
            return ePower;
        default:
            return eUnknownBinary;
        }
    }

    // Only these very kinds are taken apart: a kind derived from them may evaluate otherwise.
    static bool IsOperation(CSymExpressionImp const* p)
    {
        std::type_info const& type = typeid(*p);
        return type == typeid(CSymExpressionImpUnary) || type == typeid(CSymExpressionImpBinary);
    }

    static SLeaf Leaf(CSymExpressionImp const* p)
    {
        if (p && typeid(*p) == typeid(CSymExpressionImpConst))
            return {nullptr, static_cast<CSymExpressionImpConst const*>(p)->GetValue()};
        return {p, 0.0};
    }

    void Push(ECode eCode, CSymExpressionImp const* pLeft, CSymExpressionImp const* pRight)
    {
        m_Steps.push_back({eCode, Leaf(pLeft), Leaf(pRight)});
    }

    // False when the tree needs more values at once than the program holds, or is deeper
    // than its making should recurse.
    bool Add(CSymExpressionImp const* pNode, int iValues, int iDepth = 0)
    {
        if (iValues + 1 > ms_iMaxValues || iDepth > ms_iMaxDepth)
            return false;
        if (!IsOperation(pNode))
        {
            Push(eLeaf, pNode, nullptr);
            return true;
        }
        if (typeid(*pNode) == typeid(CSymExpressionImpUnary))
        {
            auto const* p = static_cast<CSymExpressionImpUnary const*>(pNode);
            CSymExpressionImp const* pOperand = p->GetOperand().GetImp();
            ECode const eCode = UnaryCode(p->GetOperation());
            if (eCode != eUnknownUnary && !IsOperation(pOperand))
            {
                Push(static_cast<ECode>(eCode + 1), pOperand, nullptr);
                return true;
            }
            if (!Add(pOperand, iValues, iDepth + 1))
                return false;
            Push(eCode, nullptr, nullptr);
            return true;
        }
        auto const* p = static_cast<CSymExpressionImpBinary const*>(pNode);
        CSymExpressionImp const* pLeft = p->GetLeft().GetImp();
        CSymExpressionImp const* pRight = p->GetRight().GetImp();
        ECode const eCode = BinaryCode(p->GetOperation());
        if (eCode != eUnknownBinary && !IsOperation(pRight))
        {
            if (!IsOperation(pLeft))
            {
                Push(static_cast<ECode>(eCode + 2), pLeft, pRight);
                return true;
            }
            if (!Add(pLeft, iValues, iDepth + 1))
                return false;
            Push(static_cast<ECode>(eCode + 1), nullptr, pRight);
            return true;
        }
        if (!Add(pLeft, iValues, iDepth + 1) || !Add(pRight, iValues + 1, iDepth + 1))
            return false;
        Push(eCode, nullptr, nullptr);
        return true;
    }

    double Run(CSymEvalContext const* pContext, bool* pfError) const
    {
        // One more than the values: the first push stores the empty top.
        double adBelow[ms_iMaxValues + 1];
        double* pBelow = adBelow;
        double dTop = 0.0;
        auto leaf = [ pContext, pfError ](SLeaf const& leaf) __attribute__((always_inline))
        {
            return Finite(leaf.m_pNode ? leaf.m_pNode->Evaluate(pContext, pfError) : leaf.m_dValue,
                          pfError);
        };
        auto unary = [pfError](int iOperation, double d) __attribute__((always_inline))
        {
            return *pfError ? 0.0 : Unary(iOperation, d, pfError);
        };
        auto binary = [pfError](int iOperation, double dLeft, double dRight)
            __attribute__((always_inline))
        {
            return *pfError ? 0.0 : Binary(dLeft, iOperation, dRight, pfError);
        };
        // Each form: the operands in the walk's order, the left one first.
        auto onStack = [&](int iOperation) __attribute__((always_inline))
        {
            double const dRight = dTop;
            dTop = binary(iOperation, *--pBelow, dRight);
        };
        auto withLeaf = [&](int iOperation, SStep const& step) __attribute__((always_inline))
        {
            double const dRight = leaf(step.m_Right);
            dTop = binary(iOperation, dTop, dRight);
        };
        auto ofLeaves = [&](int iOperation, SStep const& step) __attribute__((always_inline))
        {
            *pBelow++ = dTop;
            double const dLeft = leaf(step.m_Left);
            double const dRight = leaf(step.m_Right);
            dTop = binary(iOperation, dLeft, dRight);
        };
        auto unaryOfLeaf = [&](int iOperation, SStep const& step) __attribute__((always_inline))
        {
            *pBelow++ = dTop;
            double const d = leaf(step.m_Left);
            dTop = unary(iOperation, d);
        };
        using U = CSymExpressionImpUnary;
        using B = CSymExpressionImpBinary;
        // The steps' forms above are written once and inlined into every step, so that each
        // step's operation is fixed where it is compiled.
        // Labels as values (GCC and Clang), and the jump to the next step at the end of each
        // step rather than one shared jump as a switch has: the processor foresees each of
        // them far better, which is what makes the program faster than the walk.
        static void* const s_apSteps[] = {
            &&Leaf,           &&UnknownUnary, &&UnknownBinary, &&Negate,
            &&NegateLeaf,     &&Log,          &&LogLeaf,       &&Exp,
            &&ExpLeaf,        &&Multiply,     &&MultiplyLeaf,  &&MultiplyLeaves,
            &&Divide,         &&DivideLeaf,   &&DivideLeaves,  &&Add,
            &&AddLeaf,        &&AddLeaves,    &&Subtract,      &&SubtractLeaf,
            &&SubtractLeaves, &&Power,        &&PowerLeaf,     &&PowerLeaves};
        static_assert(std::size(s_apSteps) == ePowerLeaves + 1);
        SStep const* pStep = m_Steps.data();
        SStep const* const pEnd = pStep + m_Steps.size();
#define VTR_NEXT_STEP                                                                              \
    if (++pStep == pEnd)                                                                           \
        return dTop;                                                                               \
    goto* s_apSteps[pStep->m_eCode]
        goto* s_apSteps[pStep->m_eCode];
    Leaf:
        *pBelow++ = dTop;
        dTop = leaf(pStep->m_Left);
        VTR_NEXT_STEP;
    UnknownUnary:
        dTop = unary(-1, dTop);
        VTR_NEXT_STEP;
    UnknownBinary:
        onStack(-1);
        VTR_NEXT_STEP;
    Negate:
        dTop = unary(U::eNegate, dTop);
        VTR_NEXT_STEP;
    NegateLeaf:
        unaryOfLeaf(U::eNegate, *pStep);
        VTR_NEXT_STEP;
    Log:
        dTop = unary(U::eLog, dTop);
        VTR_NEXT_STEP;
    LogLeaf:
        unaryOfLeaf(U::eLog, *pStep);
        VTR_NEXT_STEP;
    Exp:
        dTop = unary(U::eExp, dTop);
        VTR_NEXT_STEP;
    ExpLeaf:
        unaryOfLeaf(U::eExp, *pStep);
        VTR_NEXT_STEP;
    Multiply:
        onStack(B::eMultiply);
        VTR_NEXT_STEP;
    MultiplyLeaf:
        withLeaf(B::eMultiply, *pStep);
        VTR_NEXT_STEP;
    MultiplyLeaves:
        ofLeaves(B::eMultiply, *pStep);
        VTR_NEXT_STEP;
    Divide:
        onStack(B::eDivide);
        VTR_NEXT_STEP;
    DivideLeaf:
        withLeaf(B::eDivide, *pStep);
        VTR_NEXT_STEP;
    DivideLeaves:
        ofLeaves(B::eDivide, *pStep);
        VTR_NEXT_STEP;
    Add:
        onStack(B::eAdd);
        VTR_NEXT_STEP;
    AddLeaf:
        withLeaf(B::eAdd, *pStep);
        VTR_NEXT_STEP;
    AddLeaves:
        ofLeaves(B::eAdd, *pStep);
        VTR_NEXT_STEP;
    Subtract:
        onStack(B::eSubtract);
        VTR_NEXT_STEP;
    SubtractLeaf:
        withLeaf(B::eSubtract, *pStep);
        VTR_NEXT_STEP;
    SubtractLeaves:
        ofLeaves(B::eSubtract, *pStep);
        VTR_NEXT_STEP;
    Power:
        onStack(B::ePower);
        VTR_NEXT_STEP;
    PowerLeaf:
        withLeaf(B::ePower, *pStep);
        VTR_NEXT_STEP;
    PowerLeaves:
        ofLeaves(B::ePower, *pStep);
        VTR_NEXT_STEP;
#undef VTR_NEXT_STEP
    }
};

namespace
{
// Kept out of the evaluation itself, which it would otherwise burden with its registers.
[[gnu::noinline]] void MakeProgram(CSymExpressionImp const& imp, SSymProgram const*& pOut)
{
    // A lone leaf gains nothing from a program.
    if (!SSymProgram::IsOperation(&imp))
        return;
    auto pProgram = std::make_unique<SSymProgram>();
    if (!pProgram->Add(&imp, 0))
        return;
    pProgram->m_Steps.shrink_to_fit();
    pOut = pProgram.release();
}
} // namespace

CSymExpressionImp::~CSymExpressionImp()
{
    delete m_pProgram;
}

CSymExpression::CSymExpression(double dValue) : m_pImp(new CSymExpressionImpConst(dValue)) {}

double CSymExpression::Evaluate(CSymEvalContext const* pContext, bool* pfError) const
{
    bool fOwnFlag = false;
    if (!pfError)
        pfError = &fOwnFlag;
    if (!m_pImp->m_fProgramTried)
    {
        m_pImp->m_fProgramTried = true;
        MakeProgram(*m_pImp, m_pImp->m_pProgram);
    }
    if (SSymProgram const* pProgram = m_pImp->m_pProgram)
        return Finite(pProgram->Run(pContext, pfError), pfError);
    // Checked here too, for the nodes of callers' contexts.
    return Finite(m_pImp->Evaluate(pContext, pfError), pfError);
}

double CSymExpression::EvaluateOperand(CSymEvalContext const* pContext, bool* pfError) const
{
    bool fOwnFlag = false;
    if (!pfError)
        pfError = &fOwnFlag;
    return Finite(m_pImp->Evaluate(pContext, pfError), pfError);
}

double CSymExpressionImpConst::Evaluate(CSymEvalContext const*, bool* pfError) const
{
    return Finite(m_dValue, pfError);
}

double CSymExpressionImpUnary::Evaluate(CSymEvalContext const* pContext, bool* pfError) const
{
    double const d = m_operand.EvaluateOperand(pContext, pfError);
    if (*pfError)
        return 0.0;
    return Unary(m_iOperation, d, pfError);
}

double CSymExpressionImpBinary::Evaluate(CSymEvalContext const* pContext, bool* pfError) const
{
    double const dLeft = m_left.EvaluateOperand(pContext, pfError);
    double const dRight = m_right.EvaluateOperand(pContext, pfError);
    if (*pfError)
        return 0.0;
    return Binary(dLeft, m_iOperation, dRight, pfError);
}

bool CSymExpressionContext::IsConstant(CStr const& sName) const
{
    return sName.Text() == L"pi";
}

CSymExpression CSymExpressionContext::GetConstant(CStr const& sName) const
{
    // Not through IsConstant: a derived context's names are not pi.
    return CSymExpression(sName.Text() == L"pi" ? s_dPi : 0.0);
}

bool CSymExpressionContext::IsFunction(CStr const& sName) const
{
    return sName.Text() == L"exp" || sName.Text() == L"log";
}

CSymExpression CSymExpressionContext::MakeFunction(CStr const& sName,
                                                   CSymExpression const& argument) const
{
    if (sName.Text() == L"exp")
        return CSymExpression(new CSymExpressionImpUnary(CSymExpressionImpUnary::eExp, argument));
    if (sName.Text() == L"log")
        return CSymExpression(new CSymExpressionImpUnary(CSymExpressionImpUnary::eLog, argument));
    return CSymExpression(0.0);
}
