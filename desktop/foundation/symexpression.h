// A user's formula as a tree of reference-counted nodes (constants, one-operand and
// two-operand operations), the handle that shares such a tree, and the context that says
// what a name means while a formula is parsed (formulaparser.h).
//
// A tree is owned jointly by the handles that hold it; a node holds its operands through
// handles of its own, so releasing the last handle frees the whole tree. The counts are
// plain integers: a tree belongs to one thread at a time.
//
// Evaluation: one error flag is shared by the whole evaluation. Once it is set every
// operation gives 0. A logarithm of a value that is not above 0, an unknown operation and
// any result that is not finite (NaN or infinity) set it; a division by a divisor of
// magnitude at most 2e-52 gives 0 and leaves it alone.
//
// A handle evaluates a tree of operations through a flat program made on its first
// evaluation and kept by the tree's top node: the same steps in the same order as the walk
// of the nodes, without a call per node of the kinds made here. A node's own Evaluate
// still walks its operands.
#pragma once

#include "cstr.h"

struct SSymProgram;

// What the variable nodes of a caller's own context read their values from; passed
// unchanged to every node of an evaluation. The nodes made here never look at it.
class CSymEvalContext
{
public:
    virtual ~CSymEvalContext() = default;
};

class CSymExpressionImp
{
public:
    CSymExpressionImp() = default;
    CSymExpressionImp(CSymExpressionImp const&) = delete;
    CSymExpressionImp& operator=(CSymExpressionImp const&) = delete;

    // Declared before the destructor: evaluation is the first slot of the table.
    virtual double Evaluate(CSymEvalContext const* pContext, bool* pfError) const = 0;
    virtual ~CSymExpressionImp();

    void AddRef() { ++m_iRefCount; }
    void Release()
    {
        if (--m_iRefCount == 0)
            delete this;
    }
    int GetRefCount() const { return m_iRefCount; }

private:
    friend class CSymExpression;

    int m_iRefCount = 1; // the creator's reference
    // Made on the first evaluation through a handle; a tree's nodes never change.
    mutable bool m_fProgramTried = false;
    mutable SSymProgram const* m_pProgram = nullptr; // owned
};

class CSymExpression
{
public:
    explicit CSymExpression(double dValue);
    // Takes over the creator's reference of a new node.
    explicit CSymExpression(CSymExpressionImp* pImp) : m_pImp(pImp) {}
    CSymExpression(CSymExpression const& other) : m_pImp(other.m_pImp) { m_pImp->AddRef(); }
    CSymExpression& operator=(CSymExpression const& other)
    {
        other.m_pImp->AddRef(); // first, so that assigning a handle to itself is harmless
        m_pImp->Release();
        m_pImp = other.m_pImp;
        return *this;
    }
    ~CSymExpression() { m_pImp->Release(); }

    // A missing error flag is taken as a flag of the call's own.
    double Evaluate(CSymEvalContext const* pContext, bool* pfError) const;

    CSymExpressionImp const* GetImp() const { return m_pImp; }

private:
    friend class CSymExpressionImpUnary;
    friend class CSymExpressionImpBinary;

    // An operand of a node's own walk: no program is made for it.
    double EvaluateOperand(CSymEvalContext const* pContext, bool* pfError) const;

    CSymExpressionImp* m_pImp; // never null
};

class CSymExpressionImpConst : public CSymExpressionImp
{
public:
    explicit CSymExpressionImpConst(double dValue) : m_dValue(dValue) {}
    double Evaluate(CSymEvalContext const* pContext, bool* pfError) const override;
    double GetValue() const { return m_dValue; }

private:
    double m_dValue;
};

class CSymExpressionImpUnary : public CSymExpressionImp
{
public:
    enum EOperation : int
    {
        eNegate = 0,
        eLog = 1, // natural logarithm
        eExp = 2
    };

    CSymExpressionImpUnary(int iOperation, CSymExpression const& operand)
        : m_iOperation(iOperation), m_operand(operand)
    {
    }
    double Evaluate(CSymEvalContext const* pContext, bool* pfError) const override;
    int GetOperation() const { return m_iOperation; }
    CSymExpression const& GetOperand() const { return m_operand; }

private:
    int m_iOperation;
    CSymExpression m_operand;
};

class CSymExpressionImpBinary : public CSymExpressionImp
{
public:
    enum EOperation : int
    {
        eMultiply = 0,
        eDivide = 1,
        eAdd = 2,
        eSubtract = 3, // left - right
        ePower = 4     // left raised to right
    };

    CSymExpressionImpBinary(CSymExpression const& left, int iOperation, CSymExpression const& right)
        : m_left(left), m_iOperation(iOperation), m_right(right)
    {
    }
    double Evaluate(CSymEvalContext const* pContext, bool* pfError) const override;
    int GetOperation() const { return m_iOperation; }
    CSymExpression const& GetLeft() const { return m_left; }
    CSymExpression const& GetRight() const { return m_right; }

private:
    CSymExpression m_left;
    int m_iOperation;
    CSymExpression m_right;
};

// Resolves the names of a formula. This base knows the constant "pi" and the functions
// "exp" and "log" (natural); names compare exactly, letter case included. Contexts of
// callers derive from it to add variables (their own node types).
class CSymExpressionContext
{
public:
    virtual ~CSymExpressionContext() = default;
    virtual bool IsConstant(CStr const& sName) const;
    // A constant node 0 for a name it does not know.
    virtual CSymExpression GetConstant(CStr const& sName) const;
    virtual bool IsFunction(CStr const& sName) const;
    // A constant node 0 for a name it does not know.
    virtual CSymExpression MakeFunction(CStr const& sName, CSymExpression const& argument) const;
};
