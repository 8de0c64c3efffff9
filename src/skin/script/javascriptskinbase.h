#pragma once

#include "skin/script/jstextexpression.h"
#include "skin/skinelement.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class JavaScriptSkin;
class JsSkinElement;
class SkinElementLogicCondition;
class SkinElementLogicExpression;
class SkinVariable;
class WzProject;

// Which script scope a generator writes.
enum GeneratorScope : int {
    ScopeSkin = 0,              // the skin object itself (main generator)
    ScopeHotspotTemplate = 1,   // the class of a hotspot template
    ScopeClonerInstance = 2,    // the class of one cloner's instances
    ScopeMarkerCloneSource = 3, // the class of an element that node markers clone
};

// The code generator of one script scope of skin.js. The driver (JavaScriptSkin) owns
// one for the skin and one for every hotspot template, cloner and marker clone source;
// the element writers of the scope's elements emit into it and call back into it for
// placeholders, text updates and asset files.
//
// Every code-producing operation returns script lines without terminators, indented
// with tabs; callers append the lists in order.
class JavaScriptSkinBase
{
public:
    explicit JavaScriptSkinBase(JavaScriptSkin *owner);
    JavaScriptSkinBase(const JavaScriptSkinBase &) = delete;
    JavaScriptSkinBase &operator=(const JavaScriptSkinBase &) = delete;
    virtual ~JavaScriptSkinBase();

    // Actions, transitions and visibility
    virtual QStringList elementActionCode(const SkinElementActionSPtr &action, const SkinElementSPtr &element,
                                          const SkinElementSPtr &scopeRoot);
    virtual QStringList updatePositionCode(const QString &elementExpression, double duration);
    virtual QStringList updateSizeCode(const QString &elementExpression, double duration);
    virtual QStringList opacityVisibilityCode(const SkinElementSPtr &element, double opacity, const QString &name);
    virtual QStringList mediaVisibilityCode(const SkinElementSPtr &element, bool visible, bool toggle,
                                            const QString &name);
    virtual QStringList playerActionCode(const SkinElementActionSPtr &action);

    // Accessors
    virtual JsSkinElement *elementWriter(const SkinElementSPtr &element) const;
    virtual SkinSPtr currentSkin() const;
    virtual QSharedPointer<WzProject> currentProject() const;
    virtual QStringList extraCodeLines(const QString &name) const;

    // The code of the scope: the body of addSkin for the skin, a class for the others.
    virtual QStringList scopeCode();

    // Placeholders and texts
    virtual void expandPlayerPlaceholders(JsTextExpression &expression);
    virtual void noteChangedProperty(QList<int> *changedKeys, int key, const QString &newValue, QString &currentValue);
    virtual void expandHotspotPlaceholders(JsTextExpression &expression);
    virtual void expandClonerPlaceholders(JsTextExpression &expression);
    virtual void expandMarkerPlaceholders(JsTextExpression &expression);
    // Turns expression.source (a skin text) into script form; with allowScript a text
    // beginning "javascript:" is taken as code.
    virtual void buildTextExpression(JsTextExpression &expression, bool allowScript);
    virtual void expandUserdataPlaceholders(JsTextExpression &expression);
    virtual void expandVariablePlaceholders(JsTextExpression &expression);
    // The wzUpdateText function of an element object ("me._" + jsId).
    virtual QStringList textUpdateCode(const QString &elementExpression, const JsTextExpression &expression);
    // The wzUpdateText function of an image's alt text; altText is already escaped.
    virtual QStringList altTextUpdateCode(const QString &elementExpression, const QString &altText);

    // Element tree
    virtual void prepareElementEventCode(const SkinElementSPtr &element);
    virtual void elementTreeCode(const SkinElementSPtr &element, const SkinElementSPtr &scopeRoot, bool root);
    virtual void addElementWriterCode(const SkinElementSPtr &element);

    // Logic
    virtual void elementLogicCode(const SkinElementSPtr &element);
    virtual void logicBlockCode(const SkinElementSPtr &element, int property, const SkinElementLogicBlockSPtr &block,
                                const QString &stateName, const QString &transitions);
    virtual void logicBlockFunctionCode(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &block,
                                        const QStringList &body);
    virtual void scopeVariablesLogicCode();
    virtual void variableLogicCode(SkinVariable *variable);
    virtual void variableObjectCode(const SkinElementLogicBlockSPtr &block, const QStringList &body);
    // Appends lines under the name of a player event id (from 100: a variable change).
    virtual void addEventCode(int eventId, const QStringList &lines);

    // Conditions
    virtual void conditionChainCode(QStringList &lines, const QSharedPointer<SkinElementLogicExpression> &expression,
                                    const SkinElementSPtr &element, bool elseIf);
    virtual QString conditionExpression(const QSharedPointer<SkinElementLogicCondition> &condition,
                                        const SkinElementSPtr &element, bool isLast);
    virtual QString comparisonExpression(int comparison, const QString &left, const QString &right);
    virtual QString triggerExpression(const SkinElementSPtr &element, int trigger);
    virtual QStringList logicStateInitCode(const SkinElementSPtr &element);

    virtual QRect elementRect(const SkinElementSPtr &element);

    // Events and modifiers
    virtual void eventHandlerCode(const SkinElementSPtr &element, const SkinElementSPtr &scopeRoot);
    virtual QStringList conditionalActionCode(const SkinElementActionSPtr &action, const QStringList &lines);
    virtual void modifierCode(const SkinElementSPtr &element);

    // Append to the lists of playerEventCode.
    void addInitCode(const QStringList &lines);
    void addLateInitCode(const QStringList &lines);
    void addTimerCode(const QStringList &lines);
    void addHsProxyClickCode(const QStringList &lines);
    void addHsProxyDblClickCode(const QStringList &lines);
    void addHsProxyOverCode(const QStringList &lines);
    void addHsProxyOutCode(const QStringList &lines);

    // Asset files, stored by the driver and written by JavaScriptSkin::writeFiles.
    void addOutputFile(const QString &name, const QByteArray &bytes);

    // "me._" + jsId, or "skin._" + jsId where the scope's object is not the element's.
    QString elementReference(const SkinElementSPtr &element) const;

    SkinElementSPtr scopeElement; // null for the main generator
    JavaScriptSkinBase *parentGenerator = nullptr;
    QList<JavaScriptSkinBase *> childGenerators; // not owned
    // Event name -> lines: "_init", "_lateinit", "_timer", "hsproxy..." and player events.
    QMap<QString, QStringList> playerEventCode;
    int scopeKind = ScopeSkin; // GeneratorScope
    JavaScriptSkin *owner = nullptr;
    QString imageFolder;

protected:
    void appendCode(const QString &key, const QStringList &lines);
};
