// SCENA articles 10 to 18: each runs the article page with its own content.
#include "articles/article_page.h"
#include "articles/articles.h"

void scena_article_10() { article_page(scena_articles[9]); }
void scena_article_11() { article_page(scena_articles[10]); }
void scena_article_12() { article_page(scena_articles[11]); }
void scena_article_13() { article_page(scena_articles[12]); }
void scena_article_14() { article_page(scena_articles[13]); }
void scena_article_15() { article_page(scena_articles[14]); }
void scena_article_16() { article_page(scena_articles[15]); }
void scena_article_17() { article_page(scena_articles[16]); }
void scena_article_18() { article_page(scena_articles[17]); }
